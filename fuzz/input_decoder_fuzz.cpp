// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal input decoder on any bytes, split into reads in any way. The
// events must not depend on the split: the bytes are decoded whole, one byte
// a read, and in reads cut where the input's tail says, all within the
// escape timeout, and every way must give the same events.
//
// Input: the terminal's bytes, then up to 8 cut positions (2 bytes each,
// little-endian, taken modulo the bytes' length), then one byte: bits 0-2
// the number of cuts, bit 3 whether a cursor report is expected first.
#include "fuzz_target.h"

#include "hosts/terminal/input_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using terminal::InputDecoder;
using terminal::InputEvent;

constexpr uint64_t READ_MS = 1000;
// Each read decodes what waits from its start again, so one byte a read
// costs the square of the length: longer inputs are cut only where told.
constexpr size_t BYTEWISE_LIMIT = 1024;

struct Reads {
    std::string_view bytes;
    std::vector<size_t> cuts;  // ascending, each inside bytes
    bool expect_cursor_report = false;
};

Reads reads_of(const uint8_t* data, size_t size) {
    Reads reads;
    if (size == 0) return reads;
    uint8_t control = data[--size];
    size_t cut_count = std::min<size_t>(control & 7, size / 2);
    reads.expect_cursor_report = (control & 8) != 0;
    size -= cut_count * 2;
    reads.bytes = std::string_view(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i < cut_count && size > 0; ++i) {
        const uint8_t* cut = data + size + i * 2;
        reads.cuts.push_back((cut[0] | cut[1] << 8) % size);
    }
    std::sort(reads.cuts.begin(), reads.cuts.end());
    return reads;
}

// The events of the bytes read in pieces that end at `cuts`, and whether
// bytes were still waiting for more at the end.
std::vector<std::string> decode(const Reads& reads, const std::vector<size_t>& cuts, bool& waiting) {
    InputDecoder decoder;
    if (reads.expect_cursor_report) decoder.expect_cursor_report();
    std::vector<InputEvent> events;
    size_t start = 0;
    for (size_t cut : cuts) {
        decoder.feed(reads.bytes.substr(start, cut - start), READ_MS, events);
        start = cut;
    }
    decoder.feed(reads.bytes.substr(start), READ_MS, events);
    waiting = decoder.deadline().has_value();
    decoder.expire(READ_MS + InputDecoder::ESCAPE_TIMEOUT_MS + 1, events);
    fuzz_require(!decoder.deadline().has_value(), "nothing waits after the timeout");
    std::vector<std::string> described;
    for (const InputEvent& event : events) described.push_back(terminal::describe(event));
    return described;
}

std::vector<size_t> every_byte(size_t size) {
    std::vector<size_t> cuts;
    for (size_t at = 1; at < size; ++at) cuts.push_back(at);
    return cuts;
}

// Both lists on a finding, so that its log says what differs.
void require_same(const std::vector<std::string>& split, const std::vector<std::string>& whole, const char* invariant) {
    if (split == whole) return;
    for (const auto& [name, events] : {std::pair{"split", &split}, std::pair{"whole", &whole}}) {
        std::fprintf(stderr, "%s:", name);
        for (const std::string& event : *events) std::fprintf(stderr, " [%s]", event.c_str());
        std::fprintf(stderr, "\n");
    }
    fuzz_require(false, invariant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reads reads = reads_of(data, size);
    bool whole_waits = false, cut_waits = false, bytewise_waits = false;
    std::vector<std::string> whole = decode(reads, {}, whole_waits);
    require_same(decode(reads, reads.cuts, cut_waits), whole, "reads cut anywhere give the events of one read");
    fuzz_require(cut_waits == whole_waits, "the same bytes wait however cut");
    if (reads.bytes.size() > BYTEWISE_LIMIT) return 0;
    require_same(decode(reads, every_byte(reads.bytes.size()), bytewise_waits), whole,
                 "one byte a read gives the events of one read");
    fuzz_require(bytewise_waits == whole_waits, "the same bytes wait one byte a read");
    return 0;
}
