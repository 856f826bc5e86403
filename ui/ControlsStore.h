#pragma once

#include "ui/ScreenFit.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class QWidget;

namespace stumpex {

class IniKeyFile;

// Remembers where a window was, how large, and whether it was maximized, in the window's own
// section of the settings file (the section is the window's objectName). Every value is read
// straight from the file, and a placement is written in one write of it. A store lives for one
// Load or one Save.
//
// The rectangle is the window's frameless geometry (QWidget::geometry, or normalGeometry while
// maximized); Right and Bottom are Left + width and Top + height. Only resizable windows - those
// whose minimum and maximum sizes differ - store and restore their size; the others keep the
// size they were designed with. A stored placement is applied as FitOnScreens takes it: the window
// manager's frame, title bar included, lies within the available area of a screen at whatever
// scale the program runs, and the window is checked again once it is framed (KeepOnScreen). What
// is stored afterwards is the placement the window had, so a corrected one stays corrected.
//
// A settings-file error stops the rest of that Load or Save and is shown in an error box with
// the error's own text; the program goes on. Other errors pass to the caller.
class TFormStateStore
{
public:
    // An empty file name stands for a settings file that can't be opened.
    TFormStateStore(const QString& AFileName, QWidget* AForm);
    virtual ~TFormStateStore();
    TFormStateStore(const TFormStateStore&) = delete;
    TFormStateStore& operator=(const TFormStateStore&) = delete;

    QWidget* Form() const { return FForm; }
    const QString& SectionName() const { return FSectionName; }

    // Applies the stored placement. A window stored as maximized gets the maximized state
    // (setWindowState) but is not shown from here: a hidden window opens maximized when its
    // owner shows it, and the stored rectangle is what it returns to when restored.
    virtual void Load();
    virtual void Save();

protected:
    // The settings file, or none when it can't be opened.
    IniKeyFile* File() const { return FFile.get(); }

private:
    void LoadPlacement();
    void SavePlacement();

    QWidget* FForm;
    QString FSectionName;
    std::unique_ptr<IniKeyFile> FFile;
};

// The main window's store: also the height of its upper grid, the first child whose objectName
// is "MasterGrid" (letter case ignored).
class TFormMainStore : public TFormStateStore
{
public:
    TFormMainStore(const QString& AFileName, QWidget* AForm);

    QWidget* Grid() const { return FGrid; }

    void Load() override;
    void Save() override;

    // The least height of the upper grid that shows three rows.
    int SmallestGridHeight() const;

private:
    void SetGridHeight(int height);

    QWidget* FGrid = nullptr;
};

} // namespace stumpex
