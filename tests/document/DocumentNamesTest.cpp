// Names as pages write them made full names: "." and ".." steps, URL spellings of files, schemes
// that are no files, and extensions.

#include "document/DocumentNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DocumentNamesTest, LinksBecomeFullNamesAgainstTheFolderOfThePage) {
    struct TCase {
        const char* Link;
        const char* Full; // against "/disc/docs/"
    } cases[] = {
        {"a.htm", "/disc/docs/a.htm"},
        {"img/p.png", "/disc/docs/img\\p.png"},
        {"./sub/../b.htm", "/disc/docs\\b.htm"},
        {"..\\a.htm", "/disc\\a.htm"},
        // The root is never climbed past.
        {"../../../../a.htm", "/a.htm"},
        {"file:///other/c.htm", "/other/c.htm"},
        {"/other/./d/../e.htm", "/other/e.htm"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        EXPECT_EQ(ResolveLink(c.Link, "/disc/docs/"), c.Full);
    }
    // A relative name keeps the steps it cannot fold; a trailing separator stays.
    EXPECT_EQ(FoldDotSteps("a\\..\\..\\b"), "..\\b");
    EXPECT_EQ(FoldDotSteps("/a/./b/"), "/a/b/");
    EXPECT_TRUE(SameFile("/Disc/DOCS\\a.htm", "/disc/docs/A.HTM"));
}

TEST(DocumentNamesTest, SchemesAndExtensions) {
    for (const char* link : {"http://site/a.htm", "mailto:someone", "ftp://x", "about:blank"})
        EXPECT_TRUE(HasUrlScheme(link)) << link;
    for (const char* link : {"a.htm", "file:///a.htm", "c:\\a.htm", "$load*a.htm", ":a"})
        EXPECT_FALSE(HasUrlScheme(link)) << link;
    EXPECT_EQ(ExtensionOf("Docs\\A.HTM"), ".htm");
    EXPECT_EQ(ExtensionOf("dir.d\\readme"), "");
    EXPECT_TRUE(IsPictureExtension(".jpeg"));
    EXPECT_FALSE(IsPictureExtension(".svg"));
    EXPECT_EQ(FolderOf("/disc/docs\\a.htm"), "/disc/docs\\");
    EXPECT_EQ(FileNameOf("/disc/docs\\a.htm"), "a.htm");
    EXPECT_EQ(AttributeName("a&b\"c<d%e#f?g.png"), "a&amp;b&quot;c&lt;d%25e%23f%3Fg.png");
}

} // namespace
