/*
 * Keeps a link label's address without its scheme, its link type, and the text and hint derived
 * from them. Setters that affect the shown address end with Update, which rebuilds shown_ from
 * url_ (adding FullAddress's scheme when showPrefix_ is set) and hint_ from shown_ while
 * urlAsHint_ holds. OpenAddress filters the address for a click.
 */
#include "controls/url_label.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace qv {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool HasControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// The scheme an address begins with, lower-cased, or empty: a letter, then
// letters, digits, "+", "-" or ".", then ":" that does not begin a port
// ("host:8080").
std::string SchemeOf(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return {};
    std::size_t i = 1;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    if (i >= s.size() || s[i] != ':') return {};
    if (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) return {};
    return Lower(std::string_view(s).substr(0, i));
}

}  // namespace

bool TUrlLabelModel::SetURL(const std::string& Value) {
    if (Value == url_) return false;
    const TkwLinkType before = linkType_;
    if (Value.find('@') != std::string::npos) linkType_ = TkwLinkType::mailto;
    if (Value.find('/') != std::string::npos) linkType_ = TkwLinkType::http;
    const std::string head = Lower(std::string_view(Value).substr(0, 7));
    url_ = head == "mailto:" || head == "http://" ? Value.substr(7) : Value;
    Update();
    return linkType_ != before;
}

bool TUrlLabelModel::SetLinkType(TkwLinkType Value) {
    if (Value == linkType_) return false;
    linkType_ = Value;
    const bool http = Value == TkwLinkType::http;
    // Only an untouched placeholder is swapped, so an address the user typed survives a change of
    // type.
    if (url_ == (http ? kMailPlaceholder : kHttpPlaceholder)) url_ = http ? kHttpPlaceholder : kMailPlaceholder;
    Update();
    return true;
}

bool TUrlLabelModel::ActsAsLink() const {
    return labelType_ == TkwLabelType::Link || (labelType_ == TkwLabelType::Auto && available_);
}

void TUrlLabelModel::SetCaption(const std::string& Value) {
    caption_ = Value;
    captionSet_ = true;
}

void TUrlLabelModel::SetShowPrefix(bool Value) {
    showPrefix_ = Value;
    Update();
}

void TUrlLabelModel::SetURLAsHint(bool Value) {
    urlAsHint_ = Value;
    Update();
}

const std::string& TUrlLabelModel::ReadHint() {
    urlAsHint_ = false;
    return hint_;
}

std::string TUrlLabelModel::FullAddress() const {
    if (linkType_ == TkwLinkType::mailto) return "mailto:" + url_;
    if (SchemeOf(url_) == "https") return url_;
    return "http://" + url_;
}

void TUrlLabelModel::Update() {
    shown_ = showPrefix_ ? FullAddress() : url_;
    hint_ = urlAsHint_ ? shown_ : std::string();
}

std::string TUrlLabelModel::OpenAddress() const {
    if (url_.empty() || HasControlCharacter(url_)) return {};
    const std::string scheme = SchemeOf(url_);
    if (linkType_ == TkwLinkType::mailto) {
        const std::string address = url_.substr(0, url_.find('?'));
        return scheme.empty() && !address.empty() ? "mailto:" + address : std::string();
    }
    return scheme.empty() || scheme == "https" ? FullAddress() : std::string();
}

}  // namespace qv
