// Headless frames that ask for no pixels never start the off-screen context; the first
// request for pixels does. Runs in a child process, so that no other test has started it.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "DrawSupport.h"

namespace drawtest {
namespace {

bool DriverMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("_dri.so") != std::string::npos || line.find("libgallium") != std::string::npos)
            return true;
    return false;
}

class LazyContextTest : public testsupport::EngineTest {};

TEST_F(LazyContextTest, NoContextUntilPixelsAreAskedFor) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: a scene with a camera, a mesh and a canvas, run for frames.
        Camera* cam = MakeCamera("Camera", Color::red());
        (void)cam;
        auto mesh = MakeCube();
        Material m("Standard");
        GameObject* cube = GameObject::Create("Cube");
        cube->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
        cube->AddComponent<MeshRenderer>()->SetSharedMaterial(&m);
        Canvas* c = MakeCanvas();
        MakeGraphic("Image", c->transform(), {10, 10});
        Frames(30);
        int code = 0;
        if (Graphics::offscreenStarted() || DriverMapped())
            code = 10;
        else {
            Graphics::SetRenderEveryFrame(true);  // --render
            Frames(1);
            if (!Graphics::offscreenStarted() || !DriverMapped() || !Graphics::renderer() ||
                Graphics::renderer()->stats().passes == 0)
                code = 11;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 10) << "the context started without a request for pixels";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace drawtest
