#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedTree.h"
#include "feed/AtomFeed.h"
#include "feed/FeedReader.h"

namespace qp::feed {
namespace {

using test::ReadDocument;
using test::TitleLink;
using Items = std::vector<TitleLink>;

const std::string kAtomOpen = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";

// An Atom feed with entries, under the feed's own title and link.
std::string AtomFeed(const std::string& entries, const std::string& open = kAtomOpen) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + open +
         "<title>The feed</title><link href=\"http://example.org/\"/>"
         "<link rel=\"self\" href=\"http://example.org/feed.atom\"/>"
         "<updated>2024-01-01T00:00:00Z</updated>" +
         entries + "</feed>";
}

std::string Entry(const std::string& title, const std::string& links) {
  return "<entry><id>urn:x</id>" + title + links + "</entry>";
}

TEST(AtomFeed, OneItemPerEntryWithItsAlternateLink) {
  const std::string document =
      AtomFeed(Entry("<title>Alternate</title>",
                     "<link rel=\"enclosure\" href=\"http://example.org/a.mp3\"/>"
                     "<link rel=\"alternate\" type=\"text/html\" href=\"http://example.org/a\"/>") +
               Entry("<title>No rel</title>", "<link href=\"http://example.org/b\"/>") +
               Entry("<title>Only an enclosure</title>",
                     "<link rel=\"enclosure\" href=\"http://example.org/c.mp3\"/>") +
               Entry("<title>First usable one</title>",
                     "<link rel=\"alternate\"/><link href=\"  \"/><link rel=\" ALTERNATE \" "
                     "href=\"http://example.org/d\"/><link href=\"http://example.org/later\"/>") +
               Entry("<title>Registered relation as IRI</title>",
                     "<link rel=\"http://www.iana.org/assignments/relation/alternate\" "
                     "href=\"http://example.org/e\"/>") +
               Entry("", "<link href=\"http://example.org/untitled\"/>"));
  const test::ReadResult result = ReadDocument(document);
  EXPECT_EQ(result.Format, TFeedFormat::ffAtom);
  EXPECT_EQ(result.Items, (Items{{"Alternate", "http://example.org/a"},
                                 {"No rel", "http://example.org/b"},
                                 {"Only an enclosure", ""},
                                 {"First usable one", "http://example.org/d"},
                                 {"Registered relation as IRI", "http://example.org/e"},
                                 {"", "http://example.org/untitled"}}));
}

TEST(AtomFeed, TitlesAreReadByTheirType) {
  struct Row {
    const char* name;
    std::string title;
    std::string caption;
  };
  const Row rows[] = {
      {"no type: the text as it stands", "<title> Tom &amp; Jerry &lt;3 </title>",
       " Tom & Jerry <3 "},
      {"type text: markup characters stay",
       "<title type=\"text\">&lt;b&gt;not bold&lt;/b&gt;</title>", "<b>not bold</b>"},
      {"html: tags dropped, entities resolved",
       "<title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; &amp;amp; caf&amp;eacute; &amp;#8364;"
       "&amp;#x41;</title>",
       "Bold & caf\xC3\xA9 \xE2\x82\xAC"
       "A"},
      {"html: white space collapsed",
       "<title type=\"html\">\n  Line one&lt;br&gt;\n\t line   two  \n</title>",
       "Line one line two"},
      {"html in a CDATA section", "<title type=\"html\"><![CDATA[<i>It</i> &lt;is&gt;]]></title>",
       "It <is>"},
      {"html: scripts, styles and comments give no text",
       "<title type=\"html\">a&lt;script&gt;alert(1)&lt;/script&gt;&lt;style&gt;p{}&lt;/style&gt;"
       "&lt;!-- c --&gt;b</title>",
       "ab"},
      {"html: a charset named inside does not change the encoding",
       "<title type=\"html\">&lt;meta charset=\"iso-8859-1\"&gt;Caf\xC3\xA9</title>",
       "Caf\xC3\xA9"},
      {"xhtml: the text of the div, white space collapsed",
       "<title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">\n"
       "  <b>Bold</b> and\n  <i>italic</i> &amp; more\n</div></title>",
       "Bold and italic & more"},
      {"no title element", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const test::ReadResult result =
        ReadDocument(AtomFeed(Entry(r.title, "<link href=\"http://x/\"/>")));
    EXPECT_EQ(result.Format, TFeedFormat::ffAtom);
    EXPECT_EQ(result.Items, (Items{{r.caption, "http://x/"}}));
  }
}

TEST(AtomFeed, RelativeLinksResolveAgainstXmlBaseAndTheFeedURL) {
  struct Row {
    const char* name;
    std::string feedBase, entryBase, linkBase;  // xml:base values, "" = none
    std::string href;
    std::string feedURL;
    std::string link;
  };
  const std::string url = "http://feeds.example/news/atom.xml";
  const Row rows[] = {
      {"absolute href", "", "", "", "https://other.example/a", url, "https://other.example/a"},
      {"relative to the feed's URL", "", "", "", "items/1", url,
       "http://feeds.example/news/items/1"},
      {"relative xml:bases chain: feed, entry, link", "/blog/", "2024/", "posts/", "one.html", url,
       "http://feeds.example/blog/2024/posts/one.html"},
      {"absolute xml:base on the entry wins over the feed's", "http://a.example/",
       "http://b.example/x/", "", "y", url, "http://b.example/x/y"},
      {"the feed's credentials stay out of links", "", "", "", "item",
       "http://user:secret@feeds.example/f.xml", "http://feeds.example/item"},
      {"non-ASCII characters are percent-encoded", "", "", "", "caf\xC3\xA9 1", url,
       "http://feeds.example/news/caf%C3%A9%201"},
      {"no feed URL: a relative href stays as written", "", "", "", "items/1", "", "items/1"},
  };
  const auto base = [](const std::string& value) {
    return value.empty() ? std::string() : " xml:base=\"" + value + "\"";
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string document =
        AtomFeed("<entry" + base(r.entryBase) + "><title>T</title><link href=\"" + r.href + "\"" +
                     base(r.linkBase) + "/></entry>",
                 "<feed xmlns=\"http://www.w3.org/2005/Atom\"" + base(r.feedBase) + ">");
    EXPECT_EQ(ReadDocument(document, r.feedURL).Items, (Items{{"T", r.link}}));
  }
}

TEST(ReadFeed, OnlyAnAtomRootElementSwitchesTheReading) {
  struct Row {
    const char* name;
    std::string document;
    TFeedFormat format;
    Items items;
  };
  const Row rows[] = {
      {"feed in no namespace: the walk",
       "<feed><title>Feed</title><link>http://f/</link>"
       "<entry><title>E</title><link href=\"http://e/\"/></entry></feed>",
       TFeedFormat::ffXML,
       {{"Feed", "http://f/"}}},
      {"RSS 2.0 with an atom:link: the walk, the channel's pair first",
       "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel>"
       "<title>Chan</title><link>http://c/</link>"
       "<atom:link href=\"http://c/rss\" rel=\"self\" type=\"application/rss+xml\"/>"
       "<item><title>I</title><link>http://c/i</link></item></channel></rss>",
       TFeedFormat::ffXML,
       {{"Chan", "http://c/"}, {"I", "http://c/i"}}},
      {"Atom feed element nested in another root: the walk",
       "<r><feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>E</title>"
       "<link href=\"http://e/\"/></entry></feed></r>",
       TFeedFormat::ffXML,
       {}},
      {"prefixed Atom root",
       "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>F</a:title>"
       "<a:entry><a:title>E</a:title><a:link href=\"http://e/\"/></a:entry></a:feed>",
       TFeedFormat::ffAtom,
       {{"E", "http://e/"}}},
      {"entries, titles and links outside the Atom namespace are not Atom's",
       AtomFeed("<x:entry xmlns:x=\"urn:x\"><title>X</title></x:entry>"
                "<entry><x:title xmlns:x=\"urn:x\">X</x:title><title>E</title>"
                "<x:link xmlns:x=\"urn:x\" href=\"http://x/\"/><link href=\"http://e/\"/></entry>"),
       TFeedFormat::ffAtom,
       {{"E", "http://e/"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const test::ReadResult result = ReadDocument(r.document);
    EXPECT_EQ(result.Format, r.format);
    EXPECT_EQ(result.Items, r.items);
  }
}

// Markup from a feed reaches libxml2's HTML parser: nothing it is given may crash the reader or
// exhaust the stack.
TEST(HTMLFragmentText, GarbageMustNotCrash) {
  struct Row {
    const char* name;
    std::string html;
  };
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<b>";
  const Row rows[] = {
      {"deep nesting", deep + "x"},
      {"NUL bytes and invalid UTF-8", std::string("a\0b\xFF\xFE<", 6)},
      {"doctype and entity declarations",
       "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>&e;"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = HTMLFragmentText(r.html);
    EXPECT_EQ(text.find("root:"), std::string::npos);
    EXPECT_EQ(text, CollapseWhiteSpace(text));
  }
}

}  // namespace
}  // namespace qp::feed
