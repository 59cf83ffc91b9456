// brk2lnch-dat's names reader on any text. A text it accepts holds names
// that fit a slot, and writing them back out reads in again unchanged.
#include "fuzz_target.h"

#include "data_file.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::vector<std::string> problems = parse_names(text, "names.txt", names);
    if (!problems.empty()) return 0;
    fuzz_require(names.size() == NAME_COUNT, "an accepted text has exactly the names a file holds");
    for (const std::string& name : names) {
        fuzz_require(name.size() <= NAME_MAX_CHARACTERS, "an accepted name fits its slot");
        for (char byte : name) fuzz_require(byte != '\n' && byte != '\r', "an accepted name holds no line end");
    }
    std::vector<std::string> again;
    fuzz_require(parse_names(names_text(names), "names.txt", again).empty(), "written names read back");
    fuzz_require(again == names, "written names read back unchanged");
    return 0;
}
