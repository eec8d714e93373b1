#include "hxclient/profiles/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerAddress, UserInfoIsLeftOutEverythingElseKept)
{
    const struct {
        const char* Address;
        const char* Shown;
    } cases[] = {
        {"http://user:secret@:80", "http://:80"},
        {"https://user:secret@hx.example:8443/hx?x=1#f", "https://hx.example:8443/hx?x=1#f"},
        {"http://user@hx.example", "http://hx.example"},
        {"http://us%40er:p@ss@hx.example/", "http://hx.example/"}, // an "@" in the password
        {"user:secret@hx.example:80/hx", "hx.example:80/hx"},      // no scheme
        {"HTTP://u:s@h", "HTTP://h"},
        {"http://hx.example/a@b", "http://hx.example/a@b"},         // "@" in the path only
        {"http://hx.example?u=a@b", "http://hx.example?u=a@b"},
        {"http://hx.example#a@b", "http://hx.example#a@b"},
        {"hx.example/x?next=http://u:s@other", "hx.example/x?next=http://u:s@other"},
        {"/local@path", "/local@path"},
        {"@", ""},
        {"http://@", "http://"},
        {"http://hx.example:80", "http://hx.example:80"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressWithoutUserInfo(QString::fromUtf8(c.Address)), QString::fromUtf8(c.Shown)) << c.Address;
}

} // namespace
