// The programs' texts, written as UTF-8 literals, convert to exactly the
// code page 852 bytes the programs wrote as escapes before; a literal the
// code page cannot hold does not compile (cp852_refused.cmake), and what
// its message names is found here.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <conrt/cp852.hpp>

using namespace conrt;
using namespace std::string_view_literals;

namespace {

// What a refused literal's compiler message names (cp852_refused.cmake
// checks the messages): the first character the code page lacks, counted
// in characters, or the first byte that breaks the UTF-8.
constexpr Cp852Refusal refusal_of(std::string_view utf8)
{
    Cp852Refusal r;
    return utf8_to_cp852(utf8, nullptr, &r) < 0 ? r : Cp852Refusal{};
}
constexpr bool outside(std::string_view utf8, std::size_t at, char32_t c)
{
    const Cp852Refusal r = refusal_of(utf8);
    return r.at_character == at && r.character == c && r.at_byte == 0;
}
constexpr bool malformed_at(std::string_view utf8, std::size_t at)
{
    const Cp852Refusal r = refusal_of(utf8);
    return r.at_byte == at && r.at_character == 0;
}
static_assert(outside("jídlo ♦", 7, U'♦'));
static_assert(outside("€", 1, U'€'));
static_assert(outside("señor ♦", 3, U'ñ'));
static_assert(outside("\U0001F600", 1, U'\U0001F600'));
static_assert(malformed_at("po\x9F" "et", 3));
static_assert(malformed_at("\xC4", 1));
static_assert(malformed_at("ab\xC4" "a", 3));
static_assert(malformed_at("\xC1\x81", 1));
static_assert(malformed_at("\xF8\x80\x80\x80\x80", 1));
static_assert(refusal_of("počet dam ■").at_character == 0 && refusal_of("počet dam ■").at_byte == 0);

struct Text {
    // Every byte of the literal, a NUL amid the text included; the closing
    // NUL must be there too.
    template <std::size_t N>
    Text(const char (&literal)[N], std::string_view old)
        : converted(literal, N - 1), closed(literal[N - 1] == '\0'), old_bytes(old)
    {
    }
    std::string_view converted;
    bool closed;
    std::string_view old_bytes;
};

// The programs' texts keep their bytes.
TEST(Cp852Literal, TextsKeepTheirBytes)
{
    const Text texts[] = {
        // runmerge
        {"soubor data.dta před tříděním:"_cp852,
         "soubor data.dta p\xFD" "ed t\xFD\xA1" "d\xD8n\xA1m:"sv},
        {"soubor data.dta po setřídění:"_cp852,
         "soubor data.dta po set\xFD\xA1" "d\xD8n\xA1:"sv},
        // queens
        {"počet dam (číslo <=0 znamená konec): "_cp852,
         "po\x9F" "et dam (\x9F\xA1slo <=0 znamen\xA0 konec): "sv},
        {"úloha má "_cp852, "\xA3loha m\xA0 "sv},
        {" řešení"_cp852,
         " \xFD" "e\xE7" "en\xA1"sv},
        {"počet dam nesmí přesáhnout "_cp852,
         "po\x9F" "et dam nesm\xA1 p\xFD" "es\xA0hnout "sv},
        {"stiskni klávesu..."_cp852, "stiskni kl\xA0vesu..."sv},
        // depsort
        {"Tato množina není částečně uspořádána"_cp852,
         "Tato mno\xA7ina nen\xA1 \x9F\xA0ste\x9Fn\xD8 uspo\xFD\xA0" "d\xA0na"sv},
        // bisect
        {"zadej číslo: (0 nebo záporné číslo = konec) "_cp852,
         "zadej \x9F\xA1slo: (0 nebo z\xA0porn\x82 \x9F\xA1slo = konec) "sv},
        // stackloop
        {"prázdný zásobník"_cp852, "pr\xA0zdn\xEC z\xA0sobn\xA1k"sv},
        {"přeplnění zásobníku"_cp852,
         "p\xFD" "epln\xD8n\xA1 z\xA0sobn\xA1ku"sv},
        {"Faktoriál "_cp852, "Faktori\xA0l "sv},
        // deeprec
        {"Výpočet Ackermannovy funkce A(3, 3) tabelací"_cp852,
         "V\xECpo\x9F" "et Ackermannovy funkce A(3, 3) tabelac\xA1"sv},
        // control bytes and the ends of the code page pass as they are
        {"řádek\r\n\tdalší\0konec"_cp852,
         "\xFD\xA0" "dek\r\n\tdal\xE7\xA1\0konec"sv},
        {"Ç\u00A0"_cp852, "\x80\xFF"sv},
        {""_cp852, ""sv},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(t.converted, t.old_bytes);
        EXPECT_TRUE(t.closed) << t.old_bytes;
    }
}

void take_view(std::string_view) {}
void take_string(const std::string&) {}
void take_pointer(const char*) {}

// The literal goes wherever a string literal goes, in the forms a program
// uses one, with every compiler the runtime is built with.
TEST(Cp852Literal, GoesWhereStringsGo)
{
    const std::string word = "ř";
    const std::string y{"\xFD"};
    std::string braced{"příliš"_cp852};
    std::string copied = "příliš"_cp852;
    std::string parenthesised("příliš"_cp852);
    std::string joined = std::string("ř"_cp852) + y;
    std::string both = y + "é"_cp852 + y;
    std::string front = "é"_cp852 + y;
    std::string grown{"p"_cp852};
    grown += "ř"_cp852;
    std::vector<std::string> listed{"ř"_cp852, "é"_cp852};
    constexpr std::string_view view = "příliš"_cp852;
    const char* pointer = "příliš"_cp852;
    take_view("ř"_cp852);
    take_string("ř"_cp852);
    take_pointer("ř"_cp852);

    const std::string expected = "p\xFD\xA1li\xE7";
    EXPECT_EQ(braced, expected);
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(parenthesised, expected);
    EXPECT_EQ(view, expected);
    EXPECT_EQ(std::strlen(pointer), 6u);
    EXPECT_EQ(joined, "\xFD\xFD");
    EXPECT_EQ(both, "\xFD\x82\xFD");
    EXPECT_EQ(front, "\x82\xFD");
    EXPECT_EQ(grown, "p\xFD");
    EXPECT_EQ(listed, (std::vector<std::string>{"\xFD", "\x82"}));
    EXPECT_TRUE(y == "ř"_cp852);
    EXPECT_TRUE("ř"_cp852 == y);
    EXPECT_NE(word, "ř"_cp852);
    static_assert(sizeof "příliš"_cp852 == 7);
}

}  // namespace
