// The SMS list's view and service-centre box as Qt widgets: a QTreeWidget
// whose rows show a message's place, state and text with the state's
// picture, and a QComboBox with the service-centre numbers. The widgets stay
// their parents'; an adapter must outlive the list it is given to, or be
// taken from it first (VOrvSMSList::SetListView(nullptr)).
#pragma once

#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

#include "modem/sms_list.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// The 16 x 16 picture of a message state 0-9 (Sending and Storing share
// one); an empty picture for any other value.
QPixmap SMSStatePicture(int State);

class TSMSListView final : public ISMSListView {
public:
    explicit TSMSListView(QTreeWidget& Tree);
    ~TSMSListView() override;
    TSMSListView(const TSMSListView&) = delete;
    TSMSListView& operator=(const TSMSListView&) = delete;

    void SetUpReport() override;
    void SetColumns(const std::vector<TSMSListColumn>& Columns) override;
    void SetColumnWidth(int Column, int Width) override;
    int ColumnWidth(int Column) const override;
    int ViewWidth() const override;
    ISMSListRow* AddRow() override;
    void DeleteRow(ISMSListRow* Row) override;
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    ISMSListRow* Row(int Index) const override;
    void Repaint() override;
    void SetItemDeletion(TItemDeletion Hook) override { hook_ = std::move(Hook); }

    // The row a tree item shows, or nullptr.
    ISMSListRow* RowOf(const QTreeWidgetItem* Item) const;

private:
    class TRow;

    QPointer<QTreeWidget> tree_;
    std::vector<std::unique_ptr<TRow>> rows_;
    TItemDeletion hook_;
};

class TSCAComboBox final : public ISCAComboBox {
public:
    explicit TSCAComboBox(QComboBox& Box) : box_(&Box) {}

    void ClearAll() override;
    void SetDropDown() override;
    void SetItems(const std::vector<std::string>& Items) override;
    int ItemCount() const override;
    std::string Item(int Index) const override;
    int ItemIndex() const override;
    void SetItemIndex(int Index) override;
    std::string Text() const override;
    void SetText(const std::string& Text) override;

private:
    QPointer<QComboBox> box_;
};

}  // namespace qv
