// The reading rules (read_int, skip_line, read_text_line) over arbitrary
// bytes: a script of reads runs once on input delivered in full buffers and
// once on the same input in pieces of arbitrary sizes, as a pipe or a
// console may deliver it. The results must not depend on the pieces, and
// must be those of the rules applied here to the whole input at once, with
// no buffer at all.
//
// The input: the script (a count, then one byte per read), the seed of the
// piece sizes, and the rest as the stream's bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <conrt/text_io.hpp>

#include "streams.hpp"

namespace {

std::string input;
std::size_t delivered = 0;
std::uint32_t seed = 0;
bool in_pieces = false;

void refill(conrt::TextStream& s)
{
    std::size_t n = sizeof s.buffer;
    if (in_pieces) {
        seed = seed * 1103515245u + 12345u;
        n = 1 + (seed >> 16) % sizeof s.buffer;
    }
    n = std::min(n, input.size() - delivered);
    std::memcpy(s.buffer, input.data() + delivered, n);
    delivered += n;
    s.pos = 0;
    s.end = n;
}

// What each read gives, one text per read, up to and including the first
// read that fails (a program stops there).
std::vector<std::string> run(const std::vector<std::uint8_t>& script, bool pieces, std::uint32_t piece_seed)
{
    conrt::TextStream s;
    s.state = conrt::FileState::input;
    s.refill = refill;
    delivered = 0;
    seed = piece_seed;
    in_pieces = pieces;
    conrt::failure_code = 0;

    std::vector<std::string> results;
    for (std::uint8_t op : script) {
        switch (op % 3) {
        case 0: results.push_back("int " + std::to_string(conrt::read_int_from(s))); break;
        case 1:
            conrt::skip_line_from(s);
            results.push_back("skip");
            break;
        default: results.push_back("line " + conrt::read_text_line_from(s)); break;
        }
        if (conrt::failure_code != 0) {
            results.push_back("failure " + std::to_string(conrt::failure_code));
            break;
        }
    }
    // Where the reads left the stream: the bytes still unread.
    results.push_back("rest " + std::to_string(input.size() - delivered + (s.end - s.pos)));
    conrt::failure_code = 0;
    return results;
}

// The rules on the input as one text: a byte 26 reads as the end of input
// and stays unread; white space is every byte up to 32; a number text is at
// most 255 bytes above 32; a line ends before CR or LF, and skipping a line
// takes its CR, LF or CR LF.
std::vector<std::string> model(const std::vector<std::uint8_t>& script)
{
    std::size_t at = 0;
    auto next = [&]() -> int {
        if (at == input.size() || input[at] == 26) return -1;
        return static_cast<unsigned char>(input[at]);
    };
    std::vector<std::string> results;
    for (std::uint8_t op : script) {
        if (op % 3 == 0) {
            while (next() >= 0 && next() <= 32) ++at;
            std::size_t from = at;
            while (next() > 32 && at - from < 255) ++at;
            std::int64_t value = 0;
            if (at > from && !conrt::number_value(std::string_view(input).substr(from, at - from), value)) {
                results.push_back("int 0");
                results.push_back("failure 106");
                break;
            }
            results.push_back("int " + std::to_string(static_cast<conrt::LONGINT>(value)));
        } else if (op % 3 == 1) {
            for (int b; (b = next()) >= 0;) {
                ++at;
                if (b == '\n') break;
                if (b == '\r') {
                    if (next() == '\n') ++at;
                    break;
                }
            }
            results.push_back("skip");
        } else {
            std::size_t from = at;
            while (next() >= 0 && next() != '\r' && next() != '\n') ++at;
            results.push_back("line " + input.substr(from, at - from));
        }
    }
    results.push_back("rest " + std::to_string(input.size() - at));
    return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    std::vector<std::uint8_t> script = fdp.ConsumeBytes<std::uint8_t>(fdp.ConsumeIntegralInRange<std::size_t>(1, 32));
    std::uint32_t piece_seed = fdp.ConsumeIntegral<std::uint32_t>();
    input = fdp.ConsumeRemainingBytesAsString();

    std::vector<std::string> whole = run(script, false, 0);
    if (whole != run(script, true, piece_seed) || whole != model(script)) std::abort();
    return 0;
}
