#include "Support/TempFolder.hpp"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

struct Finished {
    int status = -1;
    std::vector<std::string> lines;
};

// The program running with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts the program with the arguments and extra environment.
Child startProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int output[2];
    if (::pipe(output) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        for (const auto& setting : environment) {
            ::putenv(const_cast<char*>(setting.c_str()));
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    return {.pid = child, .output = output[0]};
}

// Waits for the program to end; its exit status (-1 when a signal ended it) and its
// standard output by lines.
Finished finish(const Child& child)
{
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(child.output, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(child.output);
    Finished finished;
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        finished.lines.push_back(line);
    }
    return finished;
}

Finished runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    return finish(startProgram(arguments, environment));
}

// The environment of a render: offscreen, with temporary and runtime folders of the test's own.
std::vector<std::string> renderEnvironment(const test::TempFolder& folder)
{
    std::filesystem::create_directory(folder / "tmp");
    std::filesystem::create_directory(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    return {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + (folder / "tmp").string(),
            "XDG_RUNTIME_DIR=" + (folder / "run").string(),
            "LSAN_OPTIONS=suppressions=" QX_TAVRO_LEAK_SUPPRESSIONS};
}

// Whether the picture holds more than a plain background.
bool showsSomething(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            differing += image.pixel(x, y) != first;
        }
    }
    return differing > 1000;
}

// The documentation pictures as CI makes them: the whole scene with simulated instruments,
// offscreen, into a fresh folder.
TEST(RenderSite, WritesTheSixGermanPicturesWithTheSimulatorsValues)
{
    test::TempFolder folder("tavro-render");
    const auto out = folder / "bilder";
    auto environment = renderEnvironment(folder);
    environment.push_back("QX_TAVRO_RENDER_DEBUG=");
    // Drawn offscreen whatever the environment says, also without a display.
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("DISPLAY=");
    const auto run = runProgram({QX_TAVRO_PROGRAM, "--render-site", out.string()}, environment);
    ASSERT_EQ(run.status, 0);

    std::vector<std::string> summary, paths;
    std::size_t monitorLines = 0;
    for (const auto& line : run.lines) {
        if (line.starts_with("  ")) {
            EXPECT_FALSE(summary.empty()) << "a monitor line before the first summary line";
            ++monitorLines;
        } else if (line.starts_with("/")) {
            paths.push_back(line);
        } else {
            EXPECT_TRUE(paths.empty()) << line;
            summary.push_back(line);
        }
    }
    EXPECT_THAT(summary, ElementsAre("Analysenwaage Labor 2: verbunden, Wert 12.3456, Fehler keiner",
                                     "Präzisionswaage Wareneingang: verbunden, Wert 248.37, Fehler keiner",
                                     "Messschieber QS: verbunden, Wert 25.418, Fehler keiner"));
    EXPECT_GT(monitorLines, 10u);

    const std::vector<std::pair<std::string, QSize>> pictures{
        {"einstellungen_verbindung.png", {1600, 1077}}, {"einstellungen_erkennung.png", {1600, 1077}},
        {"einstellungen_ausgabe.png", {1600, 1077}},    {"einstellungen_befehle.png", {1600, 1077}},
        {"monitor.png", {1600, 1014}},                  {"geraet_hinzufuegen.png", {1240, 1440}},
    };
    ASSERT_EQ(paths.size(), pictures.size());
    std::map<std::string, QImage> images;
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        const auto& [name, size] = pictures[index];
        EXPECT_EQ(paths[index], (out / name).string());
        QImage image(QString::fromStdString(paths[index]));
        EXPECT_EQ(image.size(), size) << name;
        EXPECT_EQ(image.format(), QImage::Format_ARGB32) << name; // how Qt reads an 8-bit RGBA PNG
        EXPECT_TRUE(showsSomething(image)) << name;
        images[name] = image;
    }
    EXPECT_NE(images["einstellungen_erkennung.png"], images["einstellungen_verbindung.png"]);
    EXPECT_THAT(test::namesIn(folder / "tmp"), IsEmpty());
}

// Ctrl+C or a SIGTERM while the scene runs: the clean-up runs as on any other way out
// and the run fails.
TEST(RenderSite, ATerminationSignalMidRenderCleansUpAndFails)
{
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}}) {
        test::TempFolder folder("tavro-render");
        const Child child = startProgram({QX_TAVRO_PROGRAM, "--render-site", (folder / "bilder").string()},
                                         renderEnvironment(folder));
        // The scene's configuration is saved once its simulators run; the engine starts next.
        const auto sceneSaved = [&] {
            for (const auto& entry : test::namesIn(folder / "tmp")) {
                if (std::filesystem::exists(folder / "tmp" / entry / "config.json")) {
                    return true;
                }
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!sceneSaved() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(sceneSaved()) << name;
        ::kill(child.pid, signal);

        const auto finished = finish(child);
        EXPECT_EQ(finished.status, 1) << name;
        ASSERT_FALSE(finished.lines.empty()) << name;
        EXPECT_EQ(finished.lines.back(), std::string("Fehler: abgebrochen durch ") + name);
        EXPECT_THAT(test::namesIn(folder / "tmp"), IsEmpty()) << name;
        EXPECT_THAT(test::namesIn(folder / "bilder"), IsEmpty()) << name;
    }
}

} // namespace
} // namespace tavro
