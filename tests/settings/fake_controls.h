// Controls without a window for binding tests: a FakeWidget holds what a
// widget shows and the events bound to it; an adapter of each kind reaches it
// as the Qt adapters reach a widget (the widget may go first: the adapter
// holds it weakly). Writes by the binding fire the change event as Qt's
// signals do, so the binding's guard against its own writes is exercised.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/controls.h"

namespace qv::test {

struct FakeWidget {
    std::string text;
    int state = 0;
    std::vector<std::string> items;
    int index = -1;
    bool editable = false;
    int position = 0;
    int imageIndex = -1;
    bool enabled = false;
    bool visible = false;
    std::string hint;
    std::string caption;
    TColor color = 0;
    TColor background = 0;
    int maxLength = 0;
    int selectAll = 0;
    int closeDropDown = 0;
    const IPictureList* pictures = nullptr;
    bool listStyle = false;
    int invalidated = 0;
    bool deleteLater = false;
    // What EditKeyDown answers, and the keys it was given.
    bool navigates = true;
    std::vector<int> navigated;

    const void* boundTo = nullptr;
    TControlEvents events;
    int changes = 0;  // change events fired

    void FireChange() {
        ++changes;
        if (auto handler = events.OnChange) handler();
    }
    // The user's actions.
    void Type(const std::string& t) {
        text = t;
        FireChange();
    }
    void Click(int newState) {
        state = newState;
        FireChange();
    }
    void Choose(int i) {
        index = i;
        text = i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : "";
        FireChange();
    }
    void Slide(int p) {
        position = p;
        FireChange();
    }
    bool Key(int key) {
        auto handler = events.OnKey;
        return handler && handler(key);
    }
    void Leave() {
        if (auto handler = events.OnFocusExit) handler();
    }
    void Paint(ICanvas& canvas) {
        if (auto handler = events.OnPaint) handler(canvas);
    }
};

template <typename TInterface>
class FakeAdapter : public TInterface {
public:
    explicit FakeAdapter(const std::shared_ptr<FakeWidget>& widget) : widget_(widget) {}

    void Connect(TControlEvents events) override {
        if (auto w = widget_.lock()) {
            w->events = std::move(events);
            w->boundTo = this;
        }
    }
    void Disconnect() override {
        if (auto w = widget_.lock(); w && w->boundTo == this) {
            w->events = {};
            w->boundTo = nullptr;
        }
    }
    bool IsBoundHere() const override {
        auto w = widget_.lock();
        return w && w->boundTo == this;
    }
    void DeleteLater() override {
        if (auto w = widget_.lock()) w->deleteLater = true;
    }
    void SetEnabled(bool enabled) override { Do([&](FakeWidget& w) { w.enabled = enabled; }); }
    void SetVisible(bool visible) override { Do([&](FakeWidget& w) { w.visible = visible; }); }
    std::string GetHint() const override { return Get<std::string>([](const FakeWidget& w) { return w.hint; }); }
    void SetHint(const std::string& hint) override { Do([&](FakeWidget& w) { w.hint = hint; }); }
    void SetCaption(const std::string& caption) override { Do([&](FakeWidget& w) { w.caption = caption; }); }
    void SetFontColor(TColor color) override { Do([&](FakeWidget& w) { w.color = color; }); }
    void SetBackgroundColor(TColor color) override { Do([&](FakeWidget& w) { w.background = color; }); }
    bool EditKeyDown(int key) override {
        auto w = widget_.lock();
        if (!w) return false;
        w->navigated.push_back(key);
        return w->navigates;
    }

protected:
    template <typename F>
    void Do(F f) const {
        if (auto w = widget_.lock()) f(*w);
    }
    template <typename T, typename F>
    T Get(F f, T def = T()) const {
        auto w = widget_.lock();
        return w ? f(*w) : def;
    }
    std::weak_ptr<FakeWidget> widget_;
};

class FakeText : public FakeAdapter<ITextControl> {
public:
    using FakeAdapter::FakeAdapter;
    std::string GetText() const override { return Get<std::string>([](const FakeWidget& w) { return w.text; }); }
    void SetText(const std::string& text) override {
        Do([&](FakeWidget& w) {
            if (w.text == text) return;
            w.text = text;
            w.FireChange();
        });
    }
    void SetMaxLength(int length) override { Do([&](FakeWidget& w) { w.maxLength = length; }); }
    void SelectAll() override { Do([](FakeWidget& w) { ++w.selectAll; }); }
};

class FakeCheck : public FakeAdapter<ICheckControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetState() const override { return Get<int>([](const FakeWidget& w) { return w.state; }); }
    void SetState(int state) override {
        Do([&](FakeWidget& w) {
            if (w.state == state) return;
            w.state = state;
            w.FireChange();
        });
    }
};

class FakeCombo : public FakeAdapter<IComboControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetItemCount() const override {
        return Get<int>([](const FakeWidget& w) { return static_cast<int>(w.items.size()); });
    }
    std::string GetItem(int i) const override {
        return Get<std::string>([&](const FakeWidget& w) { return w.items.at(static_cast<size_t>(i)); });
    }
    void SetItem(int i, const std::string& text) override {
        Do([&](FakeWidget& w) {
            w.items.at(static_cast<size_t>(i)) = text;
            if (w.index == i && !w.editable) w.text = text;
        });
    }
    void SetItems(const std::vector<std::string>& items) override {
        Do([&](FakeWidget& w) {
            w.items = items;
            w.index = -1;
            w.text.clear();
            w.FireChange();
        });
    }
    void AddItem(const std::string& text) override { Do([&](FakeWidget& w) { w.items.push_back(text); }); }
    int GetItemIndex() const override { return Get<int>([](const FakeWidget& w) { return w.index; }, -1); }
    void SetItemIndex(int i) override {
        Do([&](FakeWidget& w) {
            if (i < 0 || i >= static_cast<int>(w.items.size())) i = -1;
            const std::string text = i >= 0 ? w.items[static_cast<size_t>(i)] : std::string();
            if (w.index == i && (w.editable ? w.text == text || i < 0 : true)) return;
            w.index = i;
            if (i >= 0 || !w.editable) w.text = text;
            w.FireChange();
        });
    }
    std::string GetText() const override { return Get<std::string>([](const FakeWidget& w) { return w.text; }); }
    void SetText(const std::string& text) override {
        Do([&](FakeWidget& w) {
            if (!w.editable) {
                if (w.index == -1) return;
                w.index = -1;
                w.text.clear();
            } else {
                if (w.text == text) return;
                w.text = text;
            }
            w.FireChange();
        });
    }
    void SetMaxLength(int length) override { Do([&](FakeWidget& w) { w.maxLength = length; }); }
    void SelectAll() override { Do([](FakeWidget& w) { ++w.selectAll; }); }
    void ClearSelection() override {}
    void CloseDropDown() override { Do([](FakeWidget& w) { ++w.closeDropDown; }); }
    void SetListStyle(const IPictureList* pictures, std::function<bool(int)> /*isBold*/) override {
        Do([&](FakeWidget& w) {
            w.editable = false;
            w.listStyle = true;
            w.pictures = pictures;
        });
    }
};

class FakeSlider : public FakeAdapter<ISliderControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetPosition() const override { return Get<int>([](const FakeWidget& w) { return w.position; }); }
    void SetPosition(int p) override {
        Do([&](FakeWidget& w) {
            if (w.position == p) return;
            w.position = p;
            w.FireChange();
        });
    }
};

class FakeImage : public FakeAdapter<IImageControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetImageIndex() const override { return Get<int>([](const FakeWidget& w) { return w.imageIndex; }, -1); }
    void SetImageIndex(int i) override { Do([&](FakeWidget& w) { w.imageIndex = i; }); }
};

class FakePaint : public FakeAdapter<IPaintControl> {
public:
    using FakeAdapter::FakeAdapter;
    void Invalidate() override { Do([](FakeWidget& w) { ++w.invalidated; }); }
};

template <typename TAdapterClass>
auto Fake(const std::shared_ptr<FakeWidget>& widget) {
    return TControlPtr<TAdapterClass>(new TAdapterClass(widget));
}
inline std::shared_ptr<FakeWidget> NewWidget() { return std::make_shared<FakeWidget>(); }

}  // namespace qv::test
