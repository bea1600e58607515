#include "devices/qv6/qv6_windows.h"

#include "devices/qv6/user_list_form.h"

namespace qv {

void TQV6UserListWindowBase::SetBinding(int tag, VQV6UserList2Form* binding) {
    if (tag == tag_ && binding == binding_) return;
    VQV6UserList2Form* former = binding_;
    tag_ = tag;
    binding_ = binding;
    // Each answers by telling the window again, which then changes nothing.
    if (former) former->Attach(false);
    if (binding) binding->Attach(true);
}

void TQV6UserListWindowBase::SetCloseNotify(TQV6CloseNotify notify) {
    TQV6CloseNotify former = std::move(notify_);
    notify_ = nullptr;
    if (former) former(false);
    notify_ = std::move(notify);
    if (notify_) {
        const TQV6CloseNotify told = notify_;
        told(true);
    }
}

void TQV6UserListWindowBase::AcceptBinding() {
    if (binding_) binding_->RequestCommit();
}

void TQV6UserListWindowBase::WindowClosed() {
    if (binding_) binding_->RequestRevert();
    SetCloseNotify(nullptr);
    if (binding_) binding_->Attach(false);
    SetBinding(0, nullptr);
}

}  // namespace qv
