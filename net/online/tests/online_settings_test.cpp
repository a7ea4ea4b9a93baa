#include "net/online/online_settings.h"

#include "net/online/service_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace online {
namespace {

const std::string Pin = "3fa2000000000000000000000000000000000000000000000000000000009c01";

TEST(OnlineSettingsTest, TheFileReadsBackAndRefusesWhatIsNotASetting) {
    const OnlineSettings full{"192.0.2.10:7001", "/etc/kestrun/ca.pem", Pin};
    for (const OnlineSettings& s : {full, OnlineSettings{}, OnlineSettings{"127.0.0.1:1", "", ""}}) {
        OnlineSettings back{"x", "y", "z"};
        std::string error;
        ASSERT_TRUE(readOnlineSettings(writeOnlineSettings(s), back, error)) << error;
        EXPECT_EQ(back, s);
    }
    struct Case {
        const char* what;
        std::string text;
        std::string error; // "" : read
        OnlineSettings read;
    };
    std::string colons;
    for (std::size_t i = 0; i < Pin.size(); i += 2)
        colons += (i ? ":" : "") + Pin.substr(i, 2);
    const Case cases[] = {
        {"nothing", "", "", {}},
        {"comments, blanks and spaces",
         "# mine\n\n   service =  192.0.2.10:7001  \r\n",
         "",
         {"192.0.2.10:7001", "", ""}},
        {"a fingerprint with colons in upper case", "fingerprint = " + colons + "\n", "", {"", "", Pin}},
        {"no service named", "service =\n", "", {}},
        {"an unknown key",
         "service = 192.0.2.10:7001\nhost = evil\n",
         "line 2: unknown setting \"host\"",
         {}},
        {"a key twice",
         "service = 192.0.2.10:7001\nservice = 192.0.2.11:7001\n",
         "line 2: \"service\" given twice",
         {}},
        {"no equals", "service 192.0.2.10:7001\n", "line 1: no \"=\"", {}},
        {"a host name", "service = kestrun.example:7001\n", "line 1: the service is IPv4:port", {}},
        {"no port", "service = 192.0.2.10\n", "line 1: the service is IPv4:port", {}},
        {"port 0", "service = 192.0.2.10:0\n", "line 1: the service is IPv4:port", {}},
        {"a short fingerprint", "fingerprint = abcd\n", "line 1: the fingerprint is 64 hex digits", {}},
        {"a fingerprint too long",
         "fingerprint = " + Pin + "00\n",
         "line 1: the fingerprint is 64 hex digits",
         {}},
        {"a control character",
         std::string("ca-file = a\x01b\n"),
         "line 1: a character that is not printable",
         {}},
        {"a long line", "ca-file = " + std::string(MaxSettingsLine, 'a') + "\n", "line 1: longer than", {}},
        {"a long file", std::string(MaxSettingsBytes + 1, '#'), "more than", {}},
    };
    for (const Case& c : cases) {
        OnlineSettings s{"kept", "kept", "kept"};
        std::string error;
        const bool ok = readOnlineSettings(c.text, s, error);
        EXPECT_EQ(ok, c.error.empty()) << c.what << ": " << error;
        if (ok) {
            EXPECT_EQ(s, c.read) << c.what;
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
            EXPECT_EQ(s, (OnlineSettings{"kept", "kept", "kept"}))
                << c.what << ": a refused file changes nothing";
        }
    }
}

TEST(OnlineSettingsTest, NoFileOrADamagedOneIsNoServiceAtAll) {
    const std::string folder = ::testing::TempDir() + "kestrun-online-settings";
    const std::string path = folder + ".cfg";
    std::string error;
    EXPECT_EQ(loadOnlineSettings(folder + "-none.cfg", error), OnlineSettings{});
    EXPECT_EQ(error, "");
    std::ofstream(path) << "service = 192.0.2.10:7001\nport = 1\n";
    EXPECT_EQ(loadOnlineSettings(path, error), OnlineSettings{});
    EXPECT_NE(error.find("unknown setting"), std::string::npos) << error;
    std::ofstream(path) << "service = 192.0.2.10:7001\n";
    EXPECT_EQ(loadOnlineSettings(path, error).service, "192.0.2.10:7001");
    EXPECT_EQ(error, "");
    std::remove(path.c_str());

    // The place follows the user's config folder.
    const char* kept = std::getenv("XDG_CONFIG_HOME");
    const std::string keptValue = kept ? kept : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere", 1);
    EXPECT_EQ(onlineSettingsPath(), std::filesystem::path("/somewhere/kestrun/online.cfg"));
    if (kept)
        ::setenv("XDG_CONFIG_HOME", keptValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    // Settings the game cannot use give the service that is not there.
    for (const OnlineSettings& s :
         {OnlineSettings{}, OnlineSettings{"192.0.2.10:7001", "/no/such/ca.pem", ""},
          OnlineSettings{"nonsense", "", Pin}}) {
        std::string why;
        auto service = makeOnlineService(s, &why);
        bool done = false;
        Status got = Status::Ok;
        service->checkAvailability([&](Status st) { got = st, done = true; });
        service->update();
        EXPECT_TRUE(done) << s.service;
        EXPECT_EQ(got, Status::Unavailable) << s.service;
    }
}

} // namespace
} // namespace online
