// The texts tlbtool html puts in a page: base64, HTML text, the fields filled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tlbtool.h"
#include "tools/web_assets.h"

// The pointer pair constructor copies every byte of the view, a zero byte included, and adds no
// terminator.
static std::vector<uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(HtmlPage, Base64AsRfc4648Says)
{
    // Lengths 0 to 6 take the input through each remainder of three: one byte left over gives two
    // pad signs, two give one, none gives none.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(base64_text(bytes_of(plain)), encoded) << plain;
    // Reaches the last two signs of the alphabet, + and /, and has a zero byte inside that must
    // not end the input.
    EXPECT_EQ(base64_text(std::vector<uint8_t>{0xFF, 0xFE, 0x00, 0xFB, 0xEF}), "//4A++8=");
}

TEST(HtmlPage, TextEscapedAndMadeUtf8)
{
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD, so the three-byte
    // surrogate gives three. The literal after \xFF is split because b would be read as another
    // hex digit.
    const std::pair<std::string, std::string> cases[] = {
        {"hero.tlb", "hero.tlb"},
        {"a<b>&\"c\"'d'", "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},  // a umlaut, euro, a face
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // an overlong 0
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // cut short
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(html_text(text), escaped) << text;
}

TEST(HtmlPage, FieldsFilledOnceAndNothingElse)
{
    const std::vector<uint8_t> library = bytes_of("TLB bytes {{NAME}}");
    // The name looks like a field itself: it must come out as text, not be filled with the
    // library.
    const std::string page = html_page(library, "{{LIBRARY}} & co", 5);
    EXPECT_NE(page.find("<title>{{LIBRARY}} &amp; co</title>"), std::string::npos);
    EXPECT_NE(page.find("data-scale=\"5\""), std::string::npos);
    for (const std::string& block : {base64_text(library), base64_text(web_reader_wasm())}) {
        const size_t at = page.find(block);
        // Stops here on a miss, since substr would throw on a position derived from npos.
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(page.substr(at - 1, 1), ">");
        EXPECT_EQ(page.substr(at + block.size(), 9), "</script>");
    }
    const std::string module(web_player_module().begin(), web_player_module().end());
    EXPECT_NE(page.find(module), std::string::npos);
    EXPECT_NE(page.find("content=\"tlbtool " MORVEK_VERSION "\""), std::string::npos);
    // the only fields left are the ones the name brought, in the title and the heading
    std::string rest = page;
    int names = 0;
    // Erasing just the two opening braces keeps a counted name from matching again. Any braces
    // still found below are an unfilled field, or a double brace in the player module.
    for (size_t at = rest.find("{{LIBRARY}} &amp; co"); at != std::string::npos;
         at = rest.find("{{LIBRARY}} &amp; co"), names++)
        rest.erase(at, 2);
    EXPECT_EQ(names, 2);
    EXPECT_EQ(rest.find("{{"), std::string::npos);
}
