// Feeds arbitrary patterns and names to the wildcard matcher. It must never crash or hang,
// and on valid UTF-8 it must agree with a plain dynamic-programming matcher that decides
// the same rules cell by cell (pattern position x name position).
#include "engine/search/wildcard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/text_format.h"

namespace {

// Aborts instead of using assert, so a broken expectation still counts as a crash in builds that
// define NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<char32_t> decode(std::string_view text) // valid UTF-8 only
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Valid text has no stray continuation byte here, so the lead byte alone gives the length
        // and text[i + k] below stays in bounds.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, the mask
        // 0x1F leaves 3, and the next byte gives (3 << 6) | 0x29 = 0xE9.
        char32_t value = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        out.push_back(value);
        i += length;
    }
    return out;
}

struct Token
{
    enum Kind
    {
        LITERAL,
        ONE,
        RUN,
        SET
    };
    explicit Token(Kind k, char32_t value = 0) : kind(k), c(value) {}

    Kind kind;
    char32_t c;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool takes(char32_t x) const
    {
        if (kind == LITERAL)
            return x == c;
        if (kind == ONE)
            return true;
        // Only a SET gets this far, since reference_match handles RUN itself. A reversed range
        // such as z-a lists nothing.
        bool listed = false;
        for (const auto& [low, high] : ranges)
            listed = listed || (low <= x && x <= high);
        return listed != negated;
    }
};

std::vector<Token> parse(const std::vector<char32_t>& p)
{
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == U'*') {
            tokens.emplace_back(Token::RUN);
            continue;
        }
        if (p[i] == U'?') {
            tokens.emplace_back(Token::ONE);
            continue;
        }
        if (p[i] == U'[') {
            std::size_t j = i + 1;
            const bool negated = j < p.size() && p[j] == U'!';
            j += negated ? 1 : 0;
            // A closing bracket directly after the opening one, or after the exclamation mark, is
            // a member of the set, so the search for the end starts one further.
            std::size_t k = j < p.size() && p[j] == U']' ? j + 1 : j;
            while (k < p.size() && p[k] != U']')
                ++k;
            // With no closing bracket the opening one falls through to a LITERAL, and the
            // characters after it are parsed as usual.
            if (k < p.size()) {
                Token set(Token::SET);
                set.negated = negated;
                for (std::size_t m = j; m < k;) {
                    // A dash forms a range only with a member on both sides: in [a-c] m + 2 is 3
                    // and k is 4, so it does; in [a-] k is 3, so a and the dash are single
                    // members.
                    const bool range = m + 2 < k && p[m + 1] == U'-';
                    set.ranges.emplace_back(p[m], range ? p[m + 2] : p[m]);
                    m += range ? 3 : 1;
                }
                tokens.push_back(set);
                i = k;
                continue;
            }
        }
        tokens.emplace_back(Token::LITERAL, p[i]);
    }
    return tokens;
}

bool reference_match(const std::vector<Token>& tokens, const std::vector<char32_t>& name)
{
    // can[t][n]: tokens from t on match name from n on.
    std::vector<std::vector<char>> can(tokens.size() + 1, std::vector<char>(name.size() + 1, 0));
    can[tokens.size()][name.size()] = 1;
    // Both loops run backwards because a cell reads row t + 1 and column n + 1, which must be
    // filled already.
    for (std::size_t t = tokens.size(); t-- > 0;) {
        for (std::size_t n = name.size() + 1; n-- > 0;) {
            // A RUN either matches nothing more and yields to the next token, or takes one
            // character and stays.
            if (tokens[t].kind == Token::RUN)
                can[t][n] = can[t + 1][n] || (n < name.size() && can[t][n + 1]);
            else
                can[t][n] = n < name.size() && tokens[t].takes(name[n]) && can[t + 1][n + 1];
        }
    }
    return can[0][0] != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first NUL byte (or the middle) splits the input into pattern and name.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t split = bytes.find('\0');
    if (split == std::string_view::npos)
        split = size / 2;
    const std::string_view pattern = bytes.substr(0, split);
    // Skips the byte at the split. Without a NUL, five bytes give a pattern of bytes 0-1 and a
    // name of bytes 3-4. The min keeps empty input from making substr throw.
    const std::string_view name = bytes.substr(std::min(split + 1, size));
    const bool matched = brisolt::WildcardPattern(pattern).matches(name);
    // The matcher has already run on every input; only the comparison is limited, which keeps the
    // table within 257 x 257 cells.
    if (brisolt::is_valid_utf8(pattern) && brisolt::is_valid_utf8(name) && pattern.size() <= 256 && name.size() <= 256)
        require(matched == reference_match(parse(decode(pattern)), decode(name)));
    return 0;
}
