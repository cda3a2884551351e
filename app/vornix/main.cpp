#include "engine/core/Engine.h"

int main() {
    engine::PlayerLoop::RunFixed(10);
    return 0;
}
