#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QList>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <future>
#include <system_error>
#include <thread>
#include <utility>

namespace stumpex {

// The fonts are the largest part of a start: fontconfig reads its configuration and its caches, Qt
// lists every face and finds the stand-ins of a face that is missing (Tahoma on Linux, say). None
// of that needs the window's thread, so it runs on a thread of its own: fontconfig from the first
// moment, while the application is being made; Qt's list once the application exists (Start),
// while the window's thread reads the settings and the catalogs and builds the window. Both are
// thread-safe: the window's first text waits for the list being made instead of making it again,
// and the stand-ins found are kept for every thread.
//
// Nothing is shown or changed by it: the window resolves the same fonts with or without it.
class FontWarmup
{
public:
    FontWarmup()
    {
        try {
            FThread = std::thread([fonts = FFonts.get_future()]() mutable {
                FcInit();
                const QList<QFont> faces = fonts.get();
                if (faces.isEmpty())
                    return; // no application to ask
                QFontDatabase::families();
                for (const QFont& font : faces) {
                    // The stand-ins are found per script: the common one (heights), Latin and Cyrillic.
                    const QFontMetrics metrics(font);
                    metrics.height();
                    metrics.horizontalAdvance(QStringLiteral("Таксомер Stumpex 0123"));
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the window's thread loads the fonts at its first text, as ever.
        }
    }
    // Once the application exists: the faces the window will ask for first.
    void Start(QList<QFont> fonts)
    {
        if (!FStarted) {
            FStarted = true;
            FFonts.set_value(std::move(fonts));
        }
    }
    // Before the application goes: the thread uses its font database. Never started (the program
    // ended before its window), the thread only read fontconfig's settings.
    void Join()
    {
        Start({});
        if (FThread.joinable())
            FThread.join();
    }
    ~FontWarmup() { Join(); }
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::promise<QList<QFont>> FFonts;
    bool FStarted = false;
    std::thread FThread;
};

} // namespace stumpex
