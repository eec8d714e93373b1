/*
 * Checks the reading and writing of a text file of "key=value" lines, including strict integers
 * and the decoding of older encodings. The reading cases put raw bytes in the file and ask for
 * values; the writing cases compare the whole file afterwards, since a write rewrites the lines
 * already there. Refused and failed writes are checked too: they return false and must not add a
 * key or damage the old content.
 */
#include "common/settings/OmbConfFile.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class OmbConfFile : public ::testing::Test {
protected:
    TTestFolders folders;
    QString file = folders.Root.path() + "/Instances/profile.conf";
};

TEST_F(OmbConfFile, ReadingTrimsKeysAndKeepsTheValuesLeadingBlank)
{
    // The sample begins with a UTF-8 mark and mixes CR LF, LF and a lone CR as line ends, and all
    // three have to split lines.
    ASSERT_TRUE(WriteFile(file, "\xEF\xBB\xBF  Name  = Serveur \xC3\xA9 \r\n"
                                "=no key\r\n"
                                "no equals sign\r\n"
                                "\r\n"
                                "URL=http://h/a=b\n"
                                "Port=8080\r"
                                "Hex=$1F\n"
                                "Bad=12x\n"
                                "Name=second\n"));
    TOmbConfFile conf(file);
    QString value;
    // Name stands twice in the file; the first one is used, and the case of the letters does not
    // matter.
    EXPECT_TRUE(conf.ReadValue("name", value));
    EXPECT_EQ(value, QString::fromUtf8(" Serveur é"));
    EXPECT_TRUE(conf.ReadValue("URL", value));
    // The line is cut at its first equals sign, so a later one belongs to the value.
    EXPECT_EQ(value, "http://h/a=b");
    EXPECT_FALSE(conf.ReadValue("", value));
    EXPECT_FALSE(conf.ReadValue("no equals sign", value));
    EXPECT_FALSE(conf.ReadValue("Missing", value));
    // A failed read empties the variable; the URL from the earlier read does not linger in it.
    EXPECT_EQ(value, "");
    qint32 n = 0;
    EXPECT_TRUE(conf.ReadInteger("Port", n));
    EXPECT_EQ(n, 8080);
    EXPECT_TRUE(conf.ReadInteger("Hex", n));
    // A dollar sign marks hexadecimal: $1F is 16 + 15 = 31.
    EXPECT_EQ(n, 31);
    EXPECT_FALSE(conf.ReadInteger("Bad", n));
    EXPECT_FALSE(conf.ReadInteger("URL", n));
}

TEST_F(OmbConfFile, StrictIntegerConversion)
{
    struct Case {
        const char* text;
        bool ok;
        qint32 value;
    };
    const Case cases[] = {{"0", true, 0},           {" 42", true, 42},         {"-17", true, -17},
                          {"+5", true, 5},          {"0x10", true, 16},        {"$ff", true, 255},
                          {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
                          {"2147483648", false, 0}, {"", false, 0},            {"12 ", false, 0},
                          {"1.5", false, 0},        {"-", false, 0},           {"$", false, 0},
                          {"99999999999999999999", false, 0}, {"\u0663", false, 0}, {"$1g", false, 0}};
    for (const Case& c : cases) {
        qint32 v = 0;
        EXPECT_EQ(TOmbConfFile::TryStrToInt(c.text, v), c.ok) << c.text;
        // After a refusal nothing is expected of v, so it is compared for accepted texts only.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(OmbConfFile, WritingReplacesInPlaceKeepsCaseAndWritesUtf8WithBom)
{
    ASSERT_TRUE(WriteFile(file, "Name=a\r\n# comment\r\nCount=1\r\n"));
    TOmbConfFile conf(file);
    EXPECT_TRUE(conf.WriteValue("NAME", "b"));
    EXPECT_TRUE(conf.WriteInteger("Login0", -3));
    // The replaced line keeps its place and its spelling "Name" although the caller wrote "NAME".
    // The comment line has no equals sign and is not carried over; the new key goes to the end,
    // and the file gains a mark it did not have.
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBFName=b\r\nCount=1\r\nLogin0=-3\r\n"));
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OmbConfFile, OneFolderLevelIsCreatedAndLineBreaksAreRefused)
{
    TOmbConfFile conf(file);
    // Only the folder Instances may be missing here, and it is created. The path a/b/c.conf below
    // lacks two levels and is refused.
    EXPECT_TRUE(conf.WriteValue("LastInstance", "x"));
    TOmbConfFile deep(folders.Root.path() + "/a/b/c.conf");
    EXPECT_FALSE(deep.WriteValue("Key", "v"));
    // Written as it stands, the text after the line break would become a line of its own and be
    // read as the key CertificatePassword.
    EXPECT_FALSE(conf.WriteValue("Name", "evil\r\nCertificatePassword=x"));
    // The line would be "a=b=v", which reads back as key "a" with value "b=v".
    EXPECT_FALSE(conf.WriteValue("a=b", "v"));
    EXPECT_FALSE(conf.WriteValue(" ", "v"));
    QString v;
    EXPECT_FALSE(conf.ReadValue("CertificatePassword", v));
}

TEST_F(OmbConfFile, FailedWriteLeavesTheOldFileWhole)
{
    TOmbConfFile conf(file);
    ASSERT_TRUE(conf.WriteValue("Name", "old"));
    const QByteArray before = ReadAll(file);
    {
        // The cap lies four bytes above the present size, so a value of 1000 letters cannot fit.
        TFileSizeLimit limit(static_cast<rlim_t>(before.size() + 4));
        EXPECT_FALSE(conf.WriteValue("Name", QString(1000, u'n')));
    }
    EXPECT_EQ(ReadAll(file), before);
}

TEST_F(OmbConfFile, TextDecoding)
{
    // These bytes are not valid UTF-8, so they are taken as single-byte Windows text, where 0x80
    // is the euro sign.
    EXPECT_EQ(TOmbConfFile::DecodeText("caf\xE9 \x80"), QString::fromUtf8("café €"));
    // FF FE marks little-endian UTF-16. The length 8 is given because the zero bytes would
    // otherwise end the text early. The literal is split so that "A" is not read as part of the
    // hexadecimal escape, nor "1" as part of the octal one.
    EXPECT_EQ(TOmbConfFile::DecodeText(QByteArray("\xFF\xFE" "A\0=\0" "1\0", 8)), "A=1");
    EXPECT_EQ(TOmbConfFile::DecodeText("\xEF\xBB\xBF\xC3\xA9"), QString::fromUtf8("é"));
}

} // namespace
