/*
 * Turns the parsed -A entries into class numbers once per decode, then answers for each annotation
 * whether it is kept and which row it sits in. Resolving must come before asking, since keeps()
 * reads only what resolve() stored. Decoders are compared by pointer, so both calls must get the
 * same library objects.
 */
#include "platform/decode/annotation_filter.h"

#include <algorithm>

namespace jex::decode {
namespace {

// A class number past the end of the list gives a null descriptor and so an empty string.
const char* class_id(const srd_decoder* decoder, int ann_class) {
    auto* descriptor = static_cast<char**>(g_slist_nth_data(decoder->annotations, static_cast<guint>(ann_class)));
    return descriptor ? descriptor[0] : "";
}

// A name stands for one class, or for every class of the row it names.
bool add_classes(const srd_decoder* decoder, const std::string& name, std::vector<int>& classes) {
    // The position in the annotations list is the class number. Classes are searched before rows,
    // so a class hides a row of the same name.
    int index = 0;
    for (GSList* l = decoder->annotations; l; l = l->next, ++index)
        if (same_name(static_cast<char**>(l->data)[0], name)) {
            classes.push_back(index);
            return true;
        }
    for (GSList* l = decoder->annotation_rows; l; l = l->next) {
        const auto* row = static_cast<const srd_decoder_annotation_row*>(l->data);
        if (!same_name(row->id, name)) continue;
        for (GSList* c = row->ann_classes; c; c = c->next) classes.push_back(GPOINTER_TO_INT(c->data));
        return true;
    }
    return false;
}

} // namespace

bool AnnotationFilter::resolve_entry(const FilterEntry& entry, const srd_decoder* decoder, std::string& error) {
    Shown shown{decoder, {}};
    for (const std::string& name : entry.names) {
        if (add_classes(decoder, name, shown.classes)) continue;
        error = std::string(decoder->id) + " has no annotation " + quoted(name);
        return false;
    }
    // An empty class list means all classes. When names were given but their row holds no classes,
    // nothing is stored, or the entry would show everything.
    if (entry.names.empty() || !shown.classes.empty()) shown_.push_back(std::move(shown));
    return true;
}

bool AnnotationFilter::resolve(const std::vector<FilterEntry>& entries, const std::vector<const srd_decoder*>& stack,
                               std::string& error) {
    everything_ = entries.empty();
    shown_.clear();
    for (const FilterEntry& entry : entries) {
        auto match = std::find_if(stack.begin(), stack.end(), [&](const srd_decoder* d) { return entry.decoder == d->id; });
        if (match == stack.end()) {
            error = "-A names " + quoted(entry.decoder) + ", which is not in the stack";
            return false;
        }
        if (!resolve_entry(entry, *match, error)) return false;
    }
    return true;
}

// Several entries for one decoder add up: a miss in one moves on to the next.
bool AnnotationFilter::keeps(const srd_decoder* decoder, int ann_class) const {
    if (everything_) return true;
    for (const Shown& shown : shown_) {
        if (shown.decoder != decoder) continue;
        if (shown.classes.empty() || std::find(shown.classes.begin(), shown.classes.end(), ann_class) != shown.classes.end())
            return true;
    }
    return false;
}

// The first row listing the class wins; a class found only in the second row gives 1.
int row_of_class(const srd_decoder* decoder, int ann_class, std::string& row_name) {
    int index = 0;
    for (GSList* l = decoder->annotation_rows; l; l = l->next, ++index) {
        const auto* row = static_cast<const srd_decoder_annotation_row*>(l->data);
        for (GSList* c = row->ann_classes; c; c = c->next)
            if (GPOINTER_TO_INT(c->data) == ann_class) {
                row_name = row->id;
                return index;
            }
    }
    row_name = class_id(decoder, ann_class);
    return -1;
}

} // namespace jex::decode
