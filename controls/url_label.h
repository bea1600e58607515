// The link label without a window: its address, the kind of link, the text
// and hint it shows, and the address a click opens.
//
// Only web and mail addresses open. An address that brings its own "https"
// scheme opens as it is; one that brings any other scheme, holds a control
// character or is empty opens nothing; a mail address opens without a "?"
// part, so that a translated caption cannot attach files or add recipients.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

enum class TkwLabelType : std::uint8_t { Auto, Passive, Link };
enum class TkwLinkType : std::uint8_t { http, mailto };

class TUrlLabelModel {
public:
    static constexpr const char* kHttpPlaceholder = "www.example.com";
    static constexpr const char* kMailPlaceholder = "info@example.com";

    TUrlLabelModel() { Update(); }

    // The address without its scheme.
    const std::string& URL() const { return url_; }
    // Only a change counts: "@" makes it a mail address, "/" a web address
    // (both: web); a leading "http://" or "mailto:" (in any case) is dropped.
    // Answers whether the link type changed, so the link's availability is
    // asked again.
    bool SetURL(const std::string& Value);
    TkwLinkType LinkType() const { return linkType_; }
    // Only a change counts: the other type's placeholder address becomes
    // this type's. Answers whether it changed.
    bool SetLinkType(TkwLinkType Value);
    TkwLabelType LabelType() const { return labelType_; }
    void SetLabelType(TkwLabelType Value) { labelType_ = Value; }

    // Whether the desktop can open the link's type (asked by the owner).
    bool LinkAvailable() const { return available_; }
    void SetLinkAvailable(bool Value) { available_ = Value; }
    // Link always, Passive never, Auto while the link can work.
    bool ActsAsLink() const;

    // The text shown: Caption once it was set, else the address.
    const std::string& Text() const { return captionSet_ ? caption_ : shown_; }
    void SetCaption(const std::string& Value);
    bool ShowPrefix() const { return showPrefix_; }
    void SetShowPrefix(bool Value);
    bool URLAsHint() const { return urlAsHint_; }
    void SetURLAsHint(bool Value);
    // Reading the hint switches URLAsHint off: a hint someone has read (the
    // translation, to replace it) is no longer replaced by the address.
    const std::string& ReadHint();
    // The hint as it is, for showing it.
    const std::string& PeekHint() const { return hint_; }
    void SetHint(const std::string& Value) { hint_ = Value; }

    // The shown address: with its scheme when ShowPrefix is set.
    const std::string& ShownAddress() const { return shown_; }
    // What a click opens: the address with its scheme, or empty when it may
    // not be opened.
    std::string OpenAddress() const;

private:
    void Update();
    std::string FullAddress() const;

    std::string url_ = kHttpPlaceholder;
    TkwLinkType linkType_ = TkwLinkType::http;
    TkwLabelType labelType_ = TkwLabelType::Auto;
    std::string caption_;
    bool captionSet_ = false;
    bool showPrefix_ = false;
    bool urlAsHint_ = true;
    std::string hint_;
    bool available_ = false;
    std::string shown_;
};

}  // namespace qv
