#pragma once
// The page's files, kept in the executable as brotli streams under their exact
// request paths, with the content-security hashes the page is served with.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zevra {

struct PageAsset {
    std::string_view path;  // with the leading '/'
    std::string_view content_type;
    std::span<const unsigned char> brotli;  // one complete stream
};

struct CspHash {
    enum class Kind { script, style };
    Kind kind;
    std::string_view source;  // e.g. 'sha256-…' with its quotes
};

struct PageHashes {
    std::string_view page;
    std::span<const CspHash> hashes;
};

struct AssetTable {
    std::span<const PageAsset> files;  // sorted by path
    std::span<const CspHash> global_hashes;
    std::span<const PageHashes> per_page;  // sorted by page
};

// The file at exactly this path (case-sensitive), or nothing.
const PageAsset* find_asset(const AssetTable& table, std::string_view path);

// The decoded bytes of the file; nothing when its stream does not decode.
std::optional<std::string> decode_asset(const PageAsset& asset);

// The policy a page is served with: the base policy, its script sources
// extended with the global script hashes and the page's own.
std::string content_security_policy(const AssetTable& table, std::string_view page);

}  // namespace zevra
