#pragma once

#include "platform/text/MessageBoxes.h"

#include <QByteArray>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <vector>

// GoogleTest prints a failing QString as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace stumpex::test {

// A fresh folder for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder();
    QString Path(const QString& name = {}) const;
    // Writes the bytes into the file (creating folders on the way) and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir FDir;
};

// Answers every message box with a fixed button and records what was asked, for as long as it lives.
class MessageRecorder
{
public:
    explicit MessageRecorder(MessageButton answer = MessageButton::Ok);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<MessageRequest>& Requests() const { return FRequests; }

private:
    std::vector<MessageRequest> FRequests;
};

// Answers the message boxes in turn and records them; a box beyond the script fails the test.
class MessageScript
{
public:
    explicit MessageScript(std::deque<MessageButton> answers = {}) : FAnswers(std::move(answers))
    {
        SetMessageHandlerForTesting([this](const MessageRequest& request) {
            FAsked.push_back(request);
            if (FAnswers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
                return MessageButton::Cancel;
            }
            const MessageButton answer = FAnswers.front();
            FAnswers.pop_front();
            return answer;
        });
    }
    ~MessageScript() { SetMessageHandlerForTesting({}); }
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    const std::vector<MessageRequest>& Asked() const { return FAsked; }
    void Expect(MessageButton answer) { FAnswers.push_back(answer); }
    bool AllAnswered() const { return FAnswers.empty(); }

private:
    std::deque<MessageButton> FAnswers;
    std::vector<MessageRequest> FAsked;
};

// A test that works on a settings file "Stumpex.ini" in a fresh folder.
class SettingsFileTest : public ::testing::Test
{
protected:
    QString IniPath() const { return FTemp.Path(QStringLiteral("Stumpex.ini")); }
    // Writes the text in Windows-1251, as a settings file without a byte-order mark is.
    QString WriteIni(const QString& text) const;
    QByteArray IniBytes() const { return FTemp.Read(QStringLiteral("Stumpex.ini")); }
    QString IniText() const;
    // A settings file that can't be written: its folder is a regular file.
    QString UnwritableIniPath() const;

    TempFolder FTemp;
};

// Makes writes beyond a size fail with EFBIG, as a full disk fails them, for as long as it lives;
// SIGXFSZ is ignored meanwhile so that the failure is a failed write, not the end of the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long long FOldCurrent = 0;
    void (*FOldHandler)(int) = nullptr;
};

// The names of the files in a folder (not its subfolders), sorted: to see that a failed write
// left no temporary file behind.
QStringList FilesIn(const QString& folder);

// Text in Windows-1251 / UTF-8 bytes, for building fixture files in tests.
QByteArray Cp1251(const QString& text);
QByteArray Utf8(const QString& text);

} // namespace stumpex::test
