#include "service/answer_members.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace railgrab {
namespace {

using Json = nlohmann::json;

// What a member holds, as far as the answers' decisions go.
struct MemberValue {
    enum class Kind { kNameOnly, kTrue, kFalse, kText, kOther } kind;  // kNameOnly: not read yet
    std::string_view text;                                             // for kText
};
using MemberTest = std::function<bool(const MemberValue&)>;

// Walks the answer's events in order and stops at the first member named `name` whose value
// `test` accepts, or where the answer stops being JSON.
class MemberSearch final : public nlohmann::json_sax<Json> {
  public:
    MemberSearch(std::string_view name, MemberTest test) : name_(name), test_(std::move(test)) {}

    bool Found() const { return found_; }

    bool null() override { return Value({MemberValue::Kind::kOther, {}}); }
    bool boolean(bool value) override {
        return Value({value ? MemberValue::Kind::kTrue : MemberValue::Kind::kFalse, {}});
    }
    bool number_integer(number_integer_t) override {
        return Value({MemberValue::Kind::kOther, {}});
    }
    bool number_unsigned(number_unsigned_t) override {
        return Value({MemberValue::Kind::kOther, {}});
    }
    bool number_float(number_float_t, const string_t&) override {
        return Value({MemberValue::Kind::kOther, {}});
    }
    bool string(string_t& value) override { return Value({MemberValue::Kind::kText, value}); }
    bool binary(binary_t&) override { return Value({MemberValue::Kind::kOther, {}}); }
    bool start_object(std::size_t) override { return Value({MemberValue::Kind::kOther, {}}); }
    bool start_array(std::size_t) override { return Value({MemberValue::Kind::kOther, {}}); }
    bool end_object() override { return true; }
    bool end_array() override { return true; }
    bool key(string_t& name) override {
        named_ = name == name_;
        if (named_) found_ = test_({MemberValue::Kind::kNameOnly, {}});
        return !found_;
    }
    // A text that breaks off (the answer cut short inside it) says what was read of it, so that
    // a verdict that arrived stands however the rest of the answer fared.
    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception&) override {
        if (!lastToken.starts_with('"')) return false;
        const std::string_view readText = std::string_view(lastToken).substr(1);
        // Cut right after the wanted name, it may be that name: its member is there.
        if (readText == name_) found_ = test_({MemberValue::Kind::kNameOnly, {}});
        if (!found_) Value({MemberValue::Kind::kText, readText});
        return false;
    }

  private:
    // A value right after the wanted name is that member's; any other value is not.
    bool Value(const MemberValue& value) {
        if (named_) found_ = test_(value);
        named_ = false;
        return !found_;
    }

    const std::string_view name_;
    const MemberTest test_;
    bool named_ = false;
    bool found_ = false;
};

bool FindMember(std::string_view answer, std::string_view name, MemberTest test) {
    MemberSearch search(name, std::move(test));
    // Not strict: what follows the first JSON value is not read at all.
    Json::sax_parse(answer.begin(), answer.end(), &search, Json::input_format_t::json, false);
    return search.Found();
}

}  // namespace

bool HasMember(std::string_view answer, std::string_view name) {
    return FindMember(answer, name, [](const MemberValue&) { return true; });
}

bool MemberIs(std::string_view answer, std::string_view name, bool value) {
    const auto wanted = value ? MemberValue::Kind::kTrue : MemberValue::Kind::kFalse;
    return FindMember(answer, name, [wanted](const MemberValue& v) { return v.kind == wanted; });
}

bool MemberTextStartsWith(std::string_view answer, std::string_view name, std::string_view start) {
    return FindMember(answer, name, [start](const MemberValue& v) {
        return v.kind == MemberValue::Kind::kText && v.text.starts_with(start);
    });
}

}  // namespace railgrab
