/*
 * Builds the program's about dialog and the version text it shows. FormatExeVersion checks a
 * dotted version against a pattern and pads it to four numbers, and GetExeVersion applies it to
 * ProgramVersion(). TAboutBox puts a picture, the product name, that version, a line of purpose
 * and the contact address on a sunken panel with an OK button, then fixes its own size.
 * ShowAboutBox centres the box on a screen and runs it modally.
 */
#include "About.h"

#include "platform/values/Version.h"
#include "platform/widgets/DialogFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace stumpex {

namespace {

// Returned whole in place of a version when the text fails the pattern or a number exceeds 65535.
const QString NotRecognized = QStringLiteral("Version: NOT RECOGNIZED");
constexpr int IconSize = 64;

// The program's picture: the window icon when the program has one, else the cut face of a stump.
QPixmap ProgramPicture()
{
    const QIcon windowIcon = QGuiApplication::windowIcon();
    if (!windowIcon.isNull())
        return windowIcon.pixmap(IconSize, IconSize);

    // Drawn when the application has no window icon: a transparent 64 by 64 picture.
    QPixmap picture(IconSize, IconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face spans x 6 to 58 and y 10 to 54, which leaves a margin inside the 64-pixel square.
    const QRectF face(6, 10, 52, 44);
    painter.setPen(QPen(QColor(0x5b, 0x3a, 0x1e), 3));
    painter.setBrush(QColor(0xe3, 0xb8, 0x7c));
    painter.drawEllipse(face);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xa0, 0x6a, 0x34), 1.5));
    // Steps 6, 11, 16 and 21 give four rings, each inset by step across and 0.85 × step down, so
    // the innermost is 10 by about 8.3 pixels.
    for (qreal step = 6; step < 22; step += 5)
        painter.drawEllipse(face.adjusted(step, step * 0.85, -step, -step * 0.85));
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(face.center()), 2.5, 2.5);
    return picture;
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

QString FormatExeVersion(const QString& version)
{
    // One to four groups of one to five digits, so text such as "1.2.3.4.5", "1.a" or "" fails.
    // The pattern is static so it is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,5}){0,3}$"));
    if (!pattern.match(version).hasMatch())
        return NotRecognized;
    QStringList numbers;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        // Five digits can reach 99999, so the limit is checked apart from the pattern: "70000" is
        // rejected. Leading zeros drop out, so "007" becomes "7".
        const uint value = part.toUInt();
        if (value > 0xFFFF)
            return NotRecognized;
        numbers.append(QString::number(value));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(QLatin1Char('.'));
}

QString GetExeVersion()
{
    return FormatExeVersion(ProgramVersion());
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    SetDialogFrame(this);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    auto* icon = AddLabel(panel, QStringLiteral("ProgramIcon"), QString());
    icon->setPixmap(ProgramPicture());
    icon->setFixedSize(IconSize, IconSize);
    auto* productName = AddLabel(panel, QStringLiteral("ProductName"), QStringLiteral("Таксомер"));
    QFont productFont = productName->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.5);
    productName->setFont(productFont);
    auto* version =
        AddLabel(panel, QStringLiteral("Version"), QStringLiteral("Версия: %1").arg(GetExeVersion()));
    auto* comments = AddLabel(panel, QStringLiteral("Comments"),
                              QStringLiteral("Программа расчета и учета доначислений таксовой стоимости"));
    comments->setWordWrap(true);
    // The address the package names as its maintainer's, one place for both.
    auto* email = AddLabel(panel, QStringLiteral("EmailL"),
                           QStringLiteral("Электронная почта: ") + ProgramContactAddress());
    email->setTextFormat(Qt::PlainText);
    email->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* nameAndVersion = new QVBoxLayout;
    nameAndVersion->addWidget(productName);
    nameAndVersion->addWidget(version);
    nameAndVersion->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(nameAndVersion, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    panelLayout->addLayout(top);
    panelLayout->addSpacing(12);
    panelLayout->addWidget(comments);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(email);
    panelLayout->addStretch();

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    // The designed size, grown only where the system's fonts need more; never resized by the user.
    const int width = std::max(298, sizeHint().width());
    // The width is at least 298. The height is the largest of 267, the size hint and, where the
    // layout wraps text, the height needed at that width.
    setFixedSize(width,
                 std::max({267, sizeHint().height(), hasHeightForWidth() ? heightForWidth(width) : 0}));
    okButton->setFocus();
}

void ShowAboutBox(QWidget* parent)
{
    TAboutBox box(parent);
    // In the middle of the screen, not of the window that asked for it.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // A rectangle of the box's fixed size is centred on the screen's available area, and its
        // top left corner becomes the box's position.
        QRect place(QPoint(), box.size());
        place.moveCenter(screen->availableGeometry().center());
        box.move(place.topLeft());
    }
    box.exec();
}

} // namespace stumpex
