/*
 * Makes one decoder instance from a parsed spec. The decoder is loaded first, because its own
 * lists decide whether each key=value pair is a channel or an option and which type the value
 * needs. The pairs are sorted into two hash tables, which are then handed to the library. Each
 * step reports failure by a null or false return with a one-line error, and the first failure ends
 * the work.
 */
#include "platform/decode/srd_instance.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace jex::decode {
namespace {

struct HashTableFree {
    void operator()(GHashTable* table) const { g_hash_table_destroy(table); }
};
using HashTable = std::unique_ptr<GHashTable, HashTableFree>;

// The table owns its keys and values: keys must come from g_strdup, and each value must carry a
// full reference. Giving a key twice frees the earlier value and keeps the later one.
HashTable new_variant_table() {
    return HashTable(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, reinterpret_cast<GDestroyNotify>(g_variant_unref)));
}

const srd_channel* find_channel(GSList* channels, const std::string& key) {
    for (GSList* l = channels; l; l = l->next)
        if (key == static_cast<const srd_channel*>(l->data)->id) return static_cast<const srd_channel*>(l->data);
    return nullptr;
}

const srd_decoder_option* find_option(const srd_decoder* decoder, const std::string& key) {
    for (GSList* l = decoder->options; l; l = l->next)
        if (key == static_cast<const srd_decoder_option*>(l->data)->id) return static_cast<const srd_decoder_option*>(l->data);
    return nullptr;
}

// The value in the type of the option's default, as sigrok-cli converts it; null if it does not read.
GVariant* option_value(const srd_decoder_option* option, const std::string& text) {
    // The numeric branches accept a value only if the parser stopped at the end of the text, so
    // "12k" is refused. The variant returned is floating, and the caller must sink it.
    char* end = nullptr;
    errno = 0;
    if (g_variant_is_of_type(option->def, G_VARIANT_TYPE_INT64)) {
        // Base 0 reads the prefix: "0x1F" is 31 and "010" is 8. A value out of range sets errno,
        // which is why it is cleared above.
        const long long value = std::strtoll(text.c_str(), &end, 0);
        return *end == '\0' && errno == 0 ? g_variant_new_int64(value) : nullptr;
    }
    if (g_variant_is_of_type(option->def, G_VARIANT_TYPE_DOUBLE)) {
        const double value = std::strtod(text.c_str(), &end);
        // The finite check refuses "inf" and "nan" as well as overflow such as "1e999".
        return *end == '\0' && std::isfinite(value) ? g_variant_new_double(value) : nullptr;
    }
    if (g_variant_is_of_type(option->def, G_VARIANT_TYPE_STRING)) return g_variant_new_string(text.c_str());
    return nullptr;
}

// An option without a list of choices takes any value. The comparison covers type as well as
// value, so the text must already be converted to the type of the default.
bool among_values(const srd_decoder_option* option, GVariant* value) {
    if (!option->values) return true;
    for (GSList* l = option->values; l; l = l->next)
        if (g_variant_equal(static_cast<GVariant*>(l->data), value)) return true;
    return false;
}

bool add_option(const srd_decoder* decoder, const std::string& key, const std::string& text, GHashTable* options,
                std::string& error) {
    const srd_decoder_option* option = find_option(decoder, key);
    if (!option) {
        error = std::string(decoder->id) + " has no option " + quoted(key);
        return false;
    }
    GVariant* value = option_value(option, text);
    if (!value) {
        error = quoted(key) + " takes " + (g_variant_is_of_type(option->def, G_VARIANT_TYPE_STRING) ? "text" : "a number");
        return false;
    }
    // Takes full ownership of the floating variant, so the unref below frees it on refusal and the
    // table can own it on success.
    g_variant_ref_sink(value);
    if (!among_values(option, value)) {
        g_variant_unref(value);
        error = quoted(text) + " is not a choice for " + quoted(key);
        return false;
    }
    g_hash_table_insert(options, g_strdup(key.c_str()), value);
    return true;
}

bool add_channel(const std::string& key, const std::string& name, int channel_count, GHashTable* channels,
                 std::string& error) {
    const int number = channel_number(name);
    if (number < 0) {
        error = quoted(name) + " is no channel (D0..D15)";
        return false;
    }
    // Numbers count from 0: with 8 channels D7 passes and D8 is refused.
    if (number >= channel_count) {
        error = name + " is not fitted (" + std::to_string(channel_count) + " channels)";
        return false;
    }
    // The library reads channel numbers as int32 variants, unlike integer options, which are
    // int64.
    g_hash_table_insert(channels, g_strdup(key.c_str()), g_variant_ref_sink(g_variant_new_int32(number)));
    return true;
}

// Checks only the required channels; optional ones may be left out. The first one missing is named
// in the error.
bool required_channels_given(const srd_decoder* decoder, GHashTable* channels, std::string& error) {
    for (GSList* l = decoder->channels; l; l = l->next) {
        const auto* channel = static_cast<const srd_channel*>(l->data);
        if (g_hash_table_contains(channels, channel->id)) continue;
        error = std::string(decoder->id) + " needs channel " + channel->id + " (" + channel->id + "=Dn)";
        return false;
    }
    return true;
}

bool sort_options(const srd_decoder* decoder, const DecoderSpec& spec, bool bottom, int channel_count,
                  GHashTable* options, GHashTable* channels, std::string& error) {
    for (const auto& [key, value] : spec.options) {
        // Channels are looked up first, so a key that names both a channel and an option is taken
        // as a channel.
        const bool is_channel = find_channel(decoder->channels, key) || find_channel(decoder->opt_channels, key);
        if (is_channel && !bottom) {
            error = "stacked " + spec.id + " takes no channels";
            return false;
        }
        if (is_channel ? !add_channel(key, value, channel_count, channels, error)
                       : !add_option(decoder, key, value, options, error))
            return false;
    }
    // Only the bottom decoder reads the samples; a stacked one is fed by the decoder below it, so
    // it has no channels to check.
    return !bottom || required_channels_given(decoder, channels, error);
}

// An id that is not installed and a decoder that fails to load get different messages, so the
// installed check comes first.
const srd_decoder* load_decoder(const std::string& id, std::string& error) {
    if (!decoder_installed(id)) {
        error = "unknown decoder " + quoted(id);
        return nullptr;
    }
    if (srd_decoder_load(id.c_str()) != SRD_OK || !srd_decoder_get_by_id(id.c_str())) {
        take_library_errors();
        error = "decoder " + quoted(id) + " does not load";
        return nullptr;
    }
    return srd_decoder_get_by_id(id.c_str());
}

} // namespace

// The instance belongs to the session and the caller must not free it. The two tables are released
// on every return path.
srd_decoder_inst* new_instance(srd_session* session, const DecoderSpec& spec, bool bottom, int channel_count,
                               std::string& error) {
    const srd_decoder* decoder = load_decoder(spec.id, error);
    if (!decoder) return nullptr;
    HashTable options = new_variant_table(), channels = new_variant_table();
    if (!sort_options(decoder, spec, bottom, channel_count, options.get(), channels.get(), error)) return nullptr;
    srd_decoder_inst* instance = srd_inst_new(session, spec.id.c_str(), options.get());
    // Channels are set only on the bottom decoder; for a stacked one the channel table stays empty
    // and unused.
    if (!instance || (bottom && srd_inst_channel_set_all(instance, channels.get()) != SRD_OK)) {
        take_library_errors();
        error = "decoder " + quoted(spec.id) + " refused its options";
        return nullptr;
    }
    return instance;
}

} // namespace jex::decode
