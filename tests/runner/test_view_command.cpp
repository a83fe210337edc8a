// lidmorph view before it serves: a scene it cannot show is refused with the very line run
// prints for it, and a port it cannot listen on is a failure of the command, not bad input.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace runner_tests;

TEST(View, RefusesABadSceneAsRunDoes) {
    TempFolder folder;
    const std::vector<std::pair<std::string, std::string>> scenes = {
        {"not JSON", "{\"format\": "},
        {"an unknown key", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}], "frame": []})"},
        {"a view without the eye's radius",
         R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0,0,1],[1,0,1],[0,1,1]]}}],
             "view": {"eye": {"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]}}})"},
        {"a value out of range",
         R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0,0,1],[1,0,1],[0,1,1]]}}],
             "setAttr": {"blink[1]": 2}})"},
    };
    for (const auto& [what, text] : scenes) {
        writeFile(folder / "scene.json", text);
        // Both commands get the same relative name in the same folder, so a message that mentions
        // the file can match to the letter.
        const ProcessResult viewed = lidmorph({"view", "scene.json"}, folder.path());
        const ProcessResult ran = lidmorph({"run", "scene.json", "--out", "out"}, folder.path());
        EXPECT_EQ(viewed.status, 2) << what << ": " << viewed.err;
        EXPECT_EQ(viewed.err, ran.err) << what;
        EXPECT_EQ(viewed.out, "") << what << ": it printed an address for a scene it refused";
    }
    const ProcessResult missing = lidmorph({"view", "nowhere.json"}, folder.path());
    EXPECT_EQ(missing.status, 2) << missing.err;
}

// The test occupies a port itself, then asks the command for that one.
TEST(View, APortInUseIsAFailureOfTheCommand) {
    TempFolder folder;
    writeFile(folder / "scene.json",
              R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0,0,1],[1,0,1],[0,1,1]]}}]})");
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    // Zeroed, so the port is 0 and the system picks a free one; a fixed number could already be in
    // use on the machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening matters: on Linux a port that is merely bound can be shared when both sockets set
    // SO_REUSEADDR, but not one that is listening.
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t size = sizeof address;
    // Overwrites address with the port the system chose, in network byte order, hence ntohs below.
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const ProcessResult result = lidmorph({"view", "scene.json", "--port", port}, folder.path());
    // Closed only after the command has ended; any earlier and the port would be free for it to
    // serve on.
    close(taken);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("cannot listen on 127.0.0.1:" + port), std::string::npos) << result.err;

    // Port 0 is refused as bad input with status 2, unlike the busy port, which is valid input and
    // gives 1.
    const ProcessResult zero = lidmorph({"view", "scene.json", "--port", "0"}, folder.path());
    EXPECT_EQ(zero.status, 2) << zero.err;
}
