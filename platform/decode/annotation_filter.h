#pragma once
// Which annotations a decode keeps: sigrok-cli's -A, resolved against the decoders of a stack.
#include <string>
#include <vector>

#include "platform/decode/srd_library.h"
#include "platform/decode/stack_syntax.h"

namespace jex::decode {

class AnnotationFilter {
public:
    // Resolves the parsed -A entries; an empty list keeps every annotation.
    bool resolve(const std::vector<FilterEntry>& entries, const std::vector<const srd_decoder*>& stack, std::string& error);
    bool keeps(const srd_decoder* decoder, int ann_class) const;

private:
    struct Shown {
        const srd_decoder* decoder;
        std::vector<int> classes; // empty: all of them
    };
    bool resolve_entry(const FilterEntry& entry, const srd_decoder* decoder, std::string& error);
    bool everything_ = true;
    std::vector<Shown> shown_;
};

// The row an annotation class belongs to (index and id); -1 and the class id for none.
int row_of_class(const srd_decoder* decoder, int ann_class, std::string& row_name);

} // namespace jex::decode
