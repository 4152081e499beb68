/*
 * Looks up, unpacks and builds the security policy for the page's built-in files. find_asset
 * binary-searches the sorted file table, and decode_asset expands one file's brotli stream.
 * content_security_policy joins the base policy with the global and per-page script hashes.
 */
#include "lib/page_assets.h"

#include <algorithm>
#include <vector>

#include <brotli/decode.h>

namespace zevra {
namespace {

// The page may load only its own files; inline styles and data: images and
// fonts are allowed; it connects to nothing but the shell's own scheme.
constexpr std::string_view base_policy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; connect-src zevra://app";

void append_script_sources(std::string& directive, std::span<const CspHash> hashes) {
    for (const CspHash& hash : hashes) {
        if (hash.kind != CspHash::Kind::script) continue;
        directive += ' ';
        directive += hash.source;
    }
}

}  // namespace

const PageAsset* find_asset(const AssetTable& table, std::string_view path) {
    // lower_bound relies on the files being sorted by path; the equality check turns the nearest
    // following entry into a miss.
    const auto it = std::ranges::lower_bound(table.files, path, {}, &PageAsset::path);
    return it != table.files.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> decode_asset(const PageAsset& asset) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder) return std::nullopt;
    std::string out;
    const std::uint8_t* next_in = asset.brotli.data();
    std::size_t available_in = asset.brotli.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    // No output buffer is given, so the decoder keeps its output inside and each pass drains it
    // with TakeOutput. The loop stops on success, on an error, or when more input is needed, which
    // is where a truncated stream ends up.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = 0;
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                               nullptr, nullptr);
        std::size_t size = 0;
        const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder, &size);
        out.append(reinterpret_cast<const char*>(chunk), size);
    }
    // A success with bytes still unread means data trails the stream, and that also counts as a
    // failure.
    const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
    BrotliDecoderDestroyInstance(decoder);
    if (!complete) return std::nullopt;
    return out;
}

std::string content_security_policy(const AssetTable& table, std::string_view page) {
    std::span<const CspHash> page_hashes;
    const auto it = std::ranges::lower_bound(table.per_page, page, {}, &PageHashes::page);
    if (it != table.per_page.end() && it->page == page) page_hashes = it->hashes;

    std::string policy(base_policy);
    policy += "; script-src 'self'";
    append_script_sources(policy, table.global_hashes);
    append_script_sources(policy, page_hashes);
    return policy;
}

}  // namespace zevra
