#pragma once

// What the tests of the cut dialogs share: the program's modules over a copy of the shipped
// program folder (so a test can add a rate table or replace the register), answered message
// boxes, and typing into a numeric box as a user does.

#include "support/AnswerDialog.h"
#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/NumericEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace stumpex::test {

// Types a number into a box and leaves it with Tab, as a user does.
inline void TypeInto(NumericEdit* box, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    QTest::keyClicks(box, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

class CutDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString shipped = QStringLiteral(STUMPEX_PROGRAM_DIR);
        QDirIterator files(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = QDir(shipped).relativeFilePath(path);
            if (relative.endsWith(QStringLiteral(".cds")) || relative.endsWith(QStringLiteral(".txt")) ||
                relative.endsWith(QStringLiteral(".ini"))) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                FTemp.Write(QStringLiteral("program/") + relative, file.readAll());
            }
        }
        FPathFinder = std::make_unique<TPathFinder>(FTemp.Path(QStringLiteral("config")),
                                                    FTemp.Path(QStringLiteral("program")),
                                                    FTemp.Path(QStringLiteral("data")));
        PathFinder = FPathFinder.get();
        FSpices = std::make_unique<TDMSpices>();
        DMSpices = FSpices.get();
        FForestry =
            std::make_unique<TDMForestry>(FTemp.Path(QStringLiteral("program")), PathFinder->IniFile());
        DMForestry = FForestry.get();
        FCuts = std::make_unique<TDMCuts>();
        DMCuts = FCuts.get();
        FOptions = std::make_unique<TStxOptions>();
        FOptions->LoadFromFile(PathFinder->IniFile());
        StxOptions = FOptions.get();
    }

    void TearDown() override
    {
        StxOptions = nullptr;
        FOptions.reset();
        DMCuts = nullptr;
        FCuts.reset();
        DMForestry = nullptr;
        FForestry.reset();
        DMSpices = nullptr;
        FSpices.reset();
        PathFinder = nullptr;
        FPathFinder.reset();
    }

    // Puts a rate table into the rate table folder and makes it the chosen one.
    void UseRateTable(const QString& fileName, const QByteArray& content)
    {
        if (!content.isNull())
            FTemp.Write(QStringLiteral("program/Taxes/") + fileName, content);
        const QString ini = FTemp.Write(
            QStringLiteral("options.ini"),
            Cp1251(QStringLiteral("[Options]\r\nTaxes=Проба\r\n[Taxes]\r\nПроба=%1\r\n").arg(fileName)));
        FOptions->LoadFromFile(ini);
    }

    QString ProgramFile(const QString& name) const { return FTemp.Path(QStringLiteral("program/") + name); }

    TempFolder FTemp;
    std::unique_ptr<TPathFinder> FPathFinder;
    std::unique_ptr<TDMSpices> FSpices;
    std::unique_ptr<TDMForestry> FForestry;
    std::unique_ptr<TDMCuts> FCuts;
    std::unique_ptr<TStxOptions> FOptions;
};

} // namespace stumpex::test
