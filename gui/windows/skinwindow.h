// The skin panel: skin list, effect switch and the four sliders.
#pragma once

#include "gui/base/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>

namespace zv {

class SkinWindow : public QWidget {
  public:
    // buttonWidth: the width of the main window's picture button, for the placement; owner:
    // the window it belongs to.
    SkinWindow(const QPoint& mouse, int buttonWidth, QWidget* owner = nullptr);

    QCheckBox* 选择框_设置窗体阴影;
    QGroupBox* 分组框_色调;
    QLabel* 标签_色调;
    QSlider* 滑块_色调; // "SD"
    QLabel* 标签_饱和度;
    QSlider* 滑块_饱和度; // "BHD"
    QLabel* 标签_亮度;
    QSlider* 滑块_亮度; // "LD"
    QLabel* 标签_透明度;
    QSlider* 滑块_透明度; // "AERO_1"
    QGroupBox* 分组框_选择皮肤;
    QComboBox* 组合框_皮肤选择;
    QLabel* 标签_未保存; // shown when the settings file did not take a change

    void SkinChosen(int index);
    void EffectClicked();
    void ColourMoved();
    void TransparencyMoved();

  private:
    // Says in the panel when a change could not be kept.
    void Kept(bool written);

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// The "*.she" files of the shipped skins folder and then of the user's own (folders with the
// trailing "/"), each in the order the file system gives them; a name listed once.
QStringList SkinFiles(const Text& shipped, const Text& own);
QStringList SkinFiles();

} // namespace zv
