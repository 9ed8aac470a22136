// The phone book window and the add-contact window.
#pragma once

#include "gui/base/platform.h"
#include "gui/base/widgets.h"
#include "store/contactfile.h"
#include "store/phonebook.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <vector>

namespace zv {

class AddContactWindow;

class PhoneBookWindow : public QMainWindow {
  public:
    // mainWindow: where it is placed; customerName: the caption's first part; dial: takes the
    // number a double-click chose.
    PhoneBookWindow(Platform& platform, QWidget* mainWindow, const QString& customerName,
                    std::function<void(const QString&)> dial);
    const PhoneBook& book() const { return book_; }
    ~PhoneBookWindow() override;

    void ReloadContactList();
    void AddContact();
    void EditContact();
    void ImportContacts();
    void DeleteContact();
    void ExportContacts(ExportFormat format);
    void DialSelected();
    // The first selected row in list order, or -1.
    int SelectedRow() const;
    // The contact's name as the file holds it, whatever the list can show of it.
    Text StoredName(int row) const;
    AddContactWindow* addWindow() const { return add_; }

    // Shows only the contacts whose name or number holds the text (all for an empty one).
    void Search(const QString& text);

    QMenu* menuEdit;
    QLineEdit* 编辑框_搜索;
    QTableWidget* 超级列表框_联系人;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    AddContactWindow* OpenAddWindow();
    Platform& platform_;
    PhoneBook book_;
    std::vector<Contact> contacts_; // as listed
    std::function<void(const QString&)> dial_;
    QPointer<AddContactWindow> add_;
};

class AddContactWindow : public QWidget {
  public:
    AddContactWindow(Platform& platform, PhoneBookWindow* phoneBook);
    // Opens the window on a contact to edit; with an empty contact, confirming adds.
    void Edit(const Contact& contact);
    void SaveContact();
    void ImportContacts();
    // The stored name of the contact being edited; empty when adding.
    const Text& contactUnderEdit() const { return contactUnderEdit_; }

    QGroupBox* 分组框_联系人;
    QLabel* 标签_联系人;
    QLineEdit* 编辑框_联系人;
    QLabel* 标签_号码;
    QLineEdit* 编辑框_号码;
    QLabel* 标签_QQ;
    QLineEdit* 编辑框_QQ;
    QPushButton* 按钮_导入联系人;
    QPushButton* 按钮_被添加;
    Text fileName; // the import dialog's file name, kept across a cancel

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Refresh();
    Platform& platform_;
    PhoneBook book_;
    QPointer<PhoneBookWindow> phoneBook_;
    Text contactUnderEdit_;
};

} // namespace zv
