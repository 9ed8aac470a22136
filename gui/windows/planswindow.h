// "管理呼转方案": the forwarding plans with their numbers and options in words, to rename,
// remove, move and give a schedule; every change is saved at once by the editor.
#pragma once

#include "gui/base/platform.h"
#include "portal/forwardplan.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <array>
#include <functional>
#include <optional>

namespace zv {

// What the window asks of the one that keeps the plans. Each change is written at once; false
// when it could not be (the editor has told why).
class PlanEditor {
  public:
    virtual ~PlanEditor() = default;
    virtual const std::vector<ForwardPlan>& Plans() const = 0;
    virtual Text ActivePlan() const = 0;
    virtual bool RenamePlan(size_t index, const Text& name) = 0;
    virtual bool RemovePlan(size_t index) = 0;
    virtual bool MovePlan(size_t index, bool up) = 0;
    virtual bool SchedulePlan(size_t index, const Schedule& schedule) = 0;
};

// Asks for a plan's name until it is one a plan can have (GBK holds it, something besides
// blanks, not too long) and taken says yes to it, or the person cancels.
std::optional<Text> AskPlanName(Platform& platform, QWidget* parent, const char* title,
                                const QString& initial,
                                const std::function<bool(const Text&)>& taken);

class PlansWindow : public QWidget {
  public:
    PlansWindow(Platform& platform, QWidget* mainWindow, PlanEditor& editor);
    // Shows the plans as the editor has them now, the same one selected where it still is.
    void Reload();
    void MoveSelected(bool up);
    void RenameSelected();
    void RemoveSelected();

    QListWidget* 列表框_方案;
    QPlainTextEdit* 编辑框_方案内容;
    QPushButton* 按钮_上移;
    QPushButton* 按钮_下移;
    QPushButton* 按钮_重命名;
    QPushButton* 按钮_删除;
    QGroupBox* 分组框_定时切换;
    QCheckBox* 选择框_按时切换;
    QTimeEdit* 时间框_切换时间;
    std::array<QCheckBox*, 7> 选择框_星期; // Monday first
    QPushButton* 按钮_关闭;

  private:
    // The selected plan's place, or -1.
    int Selected() const;
    void ShowSelected();
    void SaveSchedule();
    Platform& platform_;
    PlanEditor& editor_;
    bool filling_ = false; // the controls are being set, not changed by the person
};

} // namespace zv
