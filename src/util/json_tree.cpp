#include "util/json_tree.h"

#include <optional>

#include "util/json_document.h"

namespace zevra {
namespace {

using nlohmann::json;

// Builds a JsonTree from the reader's events.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    bool null() override { return add_scalar(nullptr); }
    bool boolean(bool value) override { return add_scalar(value); }
    bool number_integer(number_integer_t value) override { return add_scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return add_scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return add_scalar(value); }
    bool string(string_t& value) override { return add_scalar(std::move(value)); }
    bool binary(binary_t&) override { return false; }  // never in JSON text

    bool start_object(std::size_t) override { return open(JsonTree::Shape::object); }
    bool key(string_t& value) override {
        pending_key_ = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonTree::Shape::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        error_ = error.what();
        // The reader prefixes its own error id ("[json.exception.parse_error.101] ").
        if (const auto end = error_.find("] "); error_.starts_with('[') && end != std::string::npos) {
            error_.erase(0, end + 2);
        }
        return false;
    }

    JsonTree take_root() { return std::move(*root_); }
    const std::string& error() const { return error_; }

private:
    // Places a finished value in its parent (or as the root) and returns it.
    JsonTree& place(JsonTree value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return *root_;
        }
        JsonTree& parent = *open_.back();
        if (parent.shape == JsonTree::Shape::array) {
            return parent.elements.emplace_back(std::move(value));
        }
        return parent.members.emplace_back(JsonMember{std::move(pending_key_), std::move(value)}).value;
    }
    bool add_scalar(json value) {
        JsonTree leaf;
        leaf.scalar = std::move(value);
        place(std::move(leaf));
        return true;
    }
    bool open(JsonTree::Shape shape) {
        JsonTree container;
        container.shape = shape;
        open_.push_back(&place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::optional<JsonTree> root_;
    // The containers being filled, innermost last. A container is only ever
    // appended to while it is the innermost one, so these pointers stay valid.
    std::vector<JsonTree*> open_;
    std::string pending_key_;
    std::string error_;
};

}  // namespace

Result<JsonTree> parse_json_tree(std::string_view text) {
    const auto readable = readable_json_text(text, JsonDepth::limited);
    if (!readable) return fail(readable.error());
    TreeBuilder builder;
    if (!json::sax_parse(*readable, &builder, json::input_format_t::json, /*strict=*/true)) {
        return fail(builder.error());
    }
    return builder.take_root();
}

}  // namespace zevra
