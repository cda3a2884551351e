// vornix-pack: builds content packages from a content source tree.
//
//   vornix-pack build SOURCE OUT [--keys FILE] [--app-version V] [--res-version V]
//                     [--channel Test|Quillo|BetaTest] [--server-url URL]
//                     [--sign-key FILE]... [--public-key FILE]...
//   vornix-pack keygen OUT_DIR
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "assets/ContentBuilder.h"
#include "assets/ContentSignature.h"
#include "engine/core/Debug.h"

#ifndef VORNIX_VERSION_LINE
// Used only when the build defines no version line. It has to stay a string literal or something
// else that can be appended to a std::string, since --version builds its text that way.
#define VORNIX_VERSION_LINE "unknown version"
#endif

// Parses the command line, then runs one of two paths: keygen returns early, and anything past
// that point is a build. Exit codes are 0 for success, 1 when the work itself failed and 2 for a
// bad command line.
int main(int argc, char** argv) {
    CLI::App app{"Builds the Vornix content packages from a content source tree.", "vornix-pack"};
    app.set_version_flag(
        "--version", std::string("vornix-pack ") + VORNIX_VERSION_LINE,
        "Print the application version, the content version it carries and the build id, then exit.");
    // Without this, a call with no subcommand would parse cleanly and fall through to the build
    // path with empty folders.
    app.require_subcommand(1);
    auto* build = app.add_subcommand("build", "Build SOURCE into OUT/builtin and OUT/server.");
    // The options below are bound to fields of this object by reference and filled in during the
    // parse, so it has to outlive app.parse.
    client::ContentBuildOptions o;
    // These four are parsed into locals and copied into the build options later, only if given, so
    // an option left out doesn't overwrite the default with an empty string.
    std::string appVersion, resVersion, channel, serverUrl;
    bool quiet = false;
    build->add_option("SOURCE", o.source, "The content source tree (holds pack.json).")
        ->required()
        ->check(CLI::ExistingDirectory);
    build->add_option("OUT", o.out, "The output folder.")->required();
    build
        ->add_option("--keys", o.keysFile,
                     "JSON key file with AES_KEY and AES_IV for the enciphered packages.")
        ->check(CLI::ExistingFile);
    // The option pointers are kept so that the code after the parse can ask whether each option
    // appeared on the command line.
    auto* av =
        build->add_option("--app-version", appVersion, "Application version written to app_version.bytes.");
    auto* rv =
        build->add_option("--res-version", resVersion, "Content version written to res_version.bytes.");
    auto* ch = build->add_option("--channel", channel, "Distribution channel; names the manifest package.")
                   ->check(CLI::IsMember({"Test", "Quillo", "BetaTest"}));
    auto* su = build->add_option("--server-url", serverUrl,
                                 "Content server base address for AssetBundleServerUrl.txt.");
    build->add_flag("-q,--quiet", quiet, "Print nothing but errors.");
    build
        ->add_option(
            "--sign-key", o.signKeys,
            "Ed25519 private key (PEM) that signs the manifest, the version files and the release record.")
        ->check(CLI::ExistingFile);
    build->add_option("--public-key", o.publicKeys, "Further public key file the built-in folder trusts.")
        ->check(CLI::ExistingFile);
    auto* keygen = app.add_subcommand("keygen", "Write a new Ed25519 signing key pair into OUT_DIR.");
    std::string keyDir;
    keygen->add_option("OUT_DIR", keyDir, "Folder for content_sign.key (mode 0600) and content_sign.pub.")
        ->required();
    keygen->add_flag("-q,--quiet", quiet, "Print nothing but errors.");
    // The help and version exceptions derive from ParseError, so their handlers must come first;
    // otherwise --help would be reported as a usage error with exit code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line and a hint (the help of the subcommand the error is in); usage errors exit with 2.
        std::string what = e.what();
        // A subcommand converts to true once its name has been met, even if its own arguments then
        // fail, so the hint names the help page that fits.
        std::string help = *keygen  ? "vornix-pack keygen --help"
                           : *build ? "vornix-pack build --help"
                                    : "vornix-pack --help";
        // A mistyped first word surfaces as a missing subcommand, so the message is rebuilt from
        // argv[1]: 'biuld' gives "unknown subcommand 'biuld'", '--foo' gives "unknown option
        // '--foo'", and no argument at all gives the plain reminder.
        if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("subcommand") != std::string::npos &&
            argc > 1 && argv[1][0] == '-')
            what = std::string("unknown option '") + argv[1] + "' (expected a subcommand: build or keygen)";
        else if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("subcommand") != std::string::npos)
            what = argc > 1
                       ? std::string("unknown subcommand '") + argv[1] + "' (expected 'build' or 'keygen')"
                       : "a subcommand is required: build or keygen";
        std::fprintf(stderr, "vornix-pack: %s (see '%s')\n", what.c_str(), help.c_str());
        return 2;
    }
    if (*keygen) {
        std::string error;
        if (!client::ContentSignature::GenerateKeyPair(keyDir, &error)) {
            std::fprintf(stderr, "vornix-pack: %s\n", error.c_str());
            return 1;
        }
        if (!quiet)
            std::printf("vornix-pack: wrote the key pair %s/%s and %s\n", keyDir.c_str(),
                        client::ContentSignature::PrivateKeyFileName,
                        client::ContentSignature::PublicKeyFileName);
        return 0;
    }
    // An option converts to true when it was given, so only those values replace what the build
    // options already hold.
    if (*av) o.appVersion = appVersion;
    if (*rv) o.resVersion = resVersion;
    if (*ch) o.channel = channel;
    if (*su) o.serverUrl = serverUrl;

    // On a terminal, a build that takes longer than a second shows a progress line.
    bool tty = isatty(STDOUT_FILENO) != 0;
    bool shown = false;
    // Serves twice: as the start of the one-second wait before progress appears and of the time in
    // the summary. A steady clock isn't moved by changes to the system time.
    auto t0 = std::chrono::steady_clock::now();
    if (tty && !quiet) {
        o.progress = [&](int i, int n, const std::string& name) {
            // Once a line has been shown the clock is no longer consulted. A step at 0.4 s prints
            // nothing, one at 1.2 s prints, and so does each step after it.
            if (!shown && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1)) return;
            shown = true;
            // Returns to the first column and erases the line, so a short name leaves no tail of a
            // longer one. There is no newline, hence the explicit flush.
            std::printf("\r\033[K[%d/%d] %s", i, n, name.c_str());
            std::fflush(stdout);
        };
    }
    engine::Debug::SetConsoleLevel(engine::LogType::Warning);
    client::ContentBuildResult r = client::BuildContent(o);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Guarded by shown, so the escape codes reach the output only if a progress line was drawn.
    if (shown) std::printf("\r\033[K");
    // Warnings are printed for failed builds as well as good ones, and --quiet doesn't silence
    // them.
    for (auto& w : r.warnings) std::fprintf(stderr, "vornix-pack: %s\n", w.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "vornix-pack: %s\n", r.error.c_str());
        return 1;
    }
    if (!quiet)
        std::printf(
            "vornix-pack: %zu packages (%zu assets, %.1f KiB) and the manifest %s in %s (%.0f ms)%s\n",
            r.packages.size(), r.assetCount, double(r.totalBytes) / 1024.0, r.manifestName.c_str(),
            o.out.c_str(), secs * 1000.0,
            r.warnings.empty() ? "" : ("; models left out: " + std::to_string(r.warnings.size())).c_str());
    return 0;
}
