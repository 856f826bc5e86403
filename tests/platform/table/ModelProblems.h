/*
 * Installs a Qt message handler for its lifetime that keeps each non-debug message of category
 * qt.modeltest in one static list, emptied when an instance is made; the destructor puts back the
 * handler found at construction.
 */
#pragma once

// Collects what QAbstractItemModelTester finds wrong, instead of letting it stop the runner.
#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <string>

namespace stumpex::test {

class ModelProblems
{
public:
    ModelProblems()
    {
        Seen().clear();
        Previous = qInstallMessageHandler(&ModelProblems::Handle);
    }
    ~ModelProblems() { qInstallMessageHandler(Previous); }
    // Not copyable, so the saved handler is put back only once.
    ModelProblems(const ModelProblems&) = delete;
    ModelProblems& operator=(const ModelProblems&) = delete;

    static QStringList& Seen()
    {
        static QStringList seen;
        return seen;
    }
    static std::string Text() { return Seen().join(u'\n').toStdString(); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && context.category != nullptr &&
            std::strcmp(context.category, "qt.modeltest") == 0)
            Seen().append(message);
    }
    static inline QtMessageHandler Previous = nullptr;
};

} // namespace stumpex::test
