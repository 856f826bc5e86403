#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QList>

#include <system_error>
#include <thread>
#include <utility>

namespace stumpex {

// The fonts are the largest part of a start: fontconfig reads its configuration and its caches, Qt
// lists every face and finds the stand-ins of a face that is missing (Tahoma on Linux, say). None
// of that needs the window's thread, so it runs on a thread of its own from the moment the
// application exists, while the window's thread reads the settings and the catalogs and builds
// its actions and menus. The font database is thread-safe: the window's first text waits for the
// list the warm-up is making instead of making it a second time, and the stand-ins found are kept
// for every thread.
//
// Nothing is shown or changed by it: the window resolves the same fonts with or without it.
class FontWarmup
{
public:
    explicit FontWarmup(QList<QFont> fonts)
    {
        try {
            FThread = std::thread([fonts = std::move(fonts)] {
                QFontDatabase::families();
                // The stand-ins are found per script: the common one (heights), Latin and Cyrillic.
                for (const QFont& font : fonts) {
                    const QFontMetrics metrics(font);
                    metrics.height();
                    metrics.horizontalAdvance(QStringLiteral("Таксомер Stumpex 0123"));
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the window's thread loads the fonts at its first text, as ever.
        }
    }
    // Joined before the application goes: the thread uses its font database.
    ~FontWarmup()
    {
        if (FThread.joinable())
            FThread.join();
    }
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

private:
    std::thread FThread;
};

} // namespace stumpex
