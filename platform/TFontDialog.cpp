#include "platform/TFontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TFontDialog::ExecuteHook& hook()
{
    static TFontDialog::ExecuteHook installed;
    return installed;
}

struct Choice {
    const char* caption;
    unsigned int value;
};

// The colours the dialog offers: the window-text colour and the sixteen
// basic colours. Qt has no names of colours to translate.
constexpr Choice colourChoices[] = {
    {"رنگ متن پنجره", clWindowText}, {"سیاه", 0x000000},   {"زرشکی", 0x000080},  {"سبز", 0x008000},
    {"زیتونی", 0x008080},            {"سرمه‌ای", 0x800000}, {"بنفش", 0x800080},   {"سبزآبی", 0x808000},
    {"خاکستری", 0x808080},           {"نقره‌ای", 0xC0C0C0}, {"قرمز", 0x0000FF},   {"سبز روشن", 0x00FF00},
    {"زرد", 0x00FFFF},               {"آبی", 0xFF0000},     {"ارغوانی", 0xFF00FF}, {"فیروزه‌ای", 0xFFFF00},
    {"سفید", 0xFFFFFF},
};

// The scripts, named as Qt names their writing systems, in Qt's translation.
struct Script {
    QFontDatabase::WritingSystem writingSystem;
    TFontCharset charset;
};
constexpr Script scriptChoices[] = {
    {QFontDatabase::Any, DEFAULT_CHARSET},    {QFontDatabase::Latin, ANSI_CHARSET},
    {QFontDatabase::Arabic, ARABIC_CHARSET},  {QFontDatabase::Hebrew, HEBREW_CHARSET},
    {QFontDatabase::Greek, GREEK_CHARSET},    {QFontDatabase::Cyrillic, RUSSIAN_CHARSET},
};

// What the sample shows: the reader's text is Persian.
const char* const persianSample = "پرسش و پاسخ نماز ۱۲۳";

QComboBox* colourBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("FontColor"));
    for (const Choice& choice : colourChoices)
        box->addItem(QString::fromUtf8(choice.caption), choice.value);
    for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, toQColor(box->itemData(i).toUInt()), Qt::DecorationRole);
    return box;
}

QComboBox* scriptBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("FontScript"));
    for (const Script& script : scriptChoices)
        box->addItem(QFontDatabase::writingSystemName(script.writingSystem), script.charset);
    return box;
}

// Selects the item of `value`, adding one for a value the list lacks.
void selectValue(QComboBox* box, unsigned int value, const QString& otherCaption)
{
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(otherCaption, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Qt's chooser, embedded. As a dialog of its own it ends itself on Escape,
// and on Enter in its lists: it would hide, and the dialog would stay open
// without it, at every later opening too. It hands its ending to the
// dialog it sits in instead, and leaves Enter elsewhere to that dialog's
// default button (it would swallow it, having no button of its own).
class EmbeddedFontChooser : public QFontDialog {
public:
    using QFontDialog::QFontDialog;

protected:
    void done(int result) override
    {
        if (auto* owner = qobject_cast<QDialog*>(parentWidget()))
            owner->done(result);
    }
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

QFont qtFont(const TFont& font)
{
    QFont result(font.Name);
    result.setPointSize(font.Size());
    result.setBold(font.Style.testFlag(fsBold));
    result.setItalic(font.Style.testFlag(fsItalic));
    result.setUnderline(font.Style.testFlag(fsUnderline));
    result.setStrikeOut(font.Style.testFlag(fsStrikeOut));
    return result;
}

} // namespace

TFontDialog::TFontDialog(QWidget* owner, const QString& name) : QDialog(owner)
{
    setObjectName(name);
    setModal(true);

    // No buttons of its own and never the native one.
    // Its captions come from Qt's translation of itself.
    chooser = new EmbeddedFontChooser(this);
    chooser->setObjectName(QStringLiteral("FontChooser"));
    chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    chooser->setWindowFlags(Qt::Widget);
    chooser->setSizeGripEnabled(false);
    setWindowTitle(chooser->windowTitle());
    colours = colourBox(this);
    scripts = scriptBox(this);
    // Qt's writing-system list is the chooser's only list box until ours join it.
    putScriptInPlaceOfWritingSystem();
    addColourToEffects();
    // The sample shows the colour chosen, as the pane will.
    connect(colours, &QComboBox::currentIndexChanged, this, [this] {
        if (QLineEdit* sample = this->sample()) {
            QPalette palette = sample->palette();
            palette.setColor(QPalette::Text, toQColor(colours->currentData().toUInt()));
            sample->setPalette(palette);
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter confirms, wherever the focus is.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chooser, 1);
    layout->addWidget(buttons);
}

// The colour is one of the effects, beside strikeout and underline.
void TFontDialog::addColourToEffects()
{
    QGroupBox* effects = nullptr;
    for (auto* group : chooser->findChildren<QGroupBox*>()) {
        if (group->findChild<QCheckBox*>())
            effects = group;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("رنگ:"), this));
    row->addWidget(colours, 1);
    if (auto* column = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr)
        column->addLayout(row);
    else
        chooser->layout()->addItem(row);
}

// Qt's own writing-system list only narrows the list of families; the
// script the dialog returns is chosen in one list of ours, where Qt's was,
// under Qt's caption.
void TFontDialog::putScriptInPlaceOfWritingSystem()
{
    auto* grid = qobject_cast<QGridLayout*>(chooser->layout());
    auto* writingSystems = chooser->findChild<QComboBox*>();
    if (!grid || !writingSystems || grid->indexOf(writingSystems) < 0) {
        chooser->layout()->addWidget(scripts);
        return;
    }
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(writingSystems), &row, &column, &rows, &columns);
    writingSystems->hide();
    grid->addWidget(scripts, row, column, rows, columns);
    for (auto* caption : chooser->findChildren<QLabel*>()) {
        if (caption->buddy() == writingSystems)
            caption->setBuddy(scripts);
    }
}

QLineEdit* TFontDialog::sample() const
{
    return chooser->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
}

void TFontDialog::setExecuteHook(ExecuteHook newHook)
{
    hook() = std::move(newHook);
}

bool TFontDialog::Execute()
{
    showFont();
    const bool confirmed = hook() ? hook()(*this) : exec() == QDialog::Accepted;
    if (confirmed)
        takeChosenFont();
    return confirmed;
}

QString faceName(const QFont& font)
{
    // Font matching names the face on Linux. On Windows it leaves the name
    // empty, and Qt's generic name, translated with the program, is none of
    // the names the family gives its faces: the face is looked up instead.
    const QString matched = QFontInfo(font).styleName();
    if (!matched.isEmpty())
        return matched;
    const QString family = QFontInfo(font).family();
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) == int(font.weight())
            && QFontDatabase::italic(family, style) == font.italic())
            return style;
    }
    return {};
}

void TFontDialog::showFont()
{
    QFont shown = qtFont(Font);
    chooser->setCurrentFont(shown);
    shownFamily = chooser->currentFont().family();
    // The chooser looks a face up by a generic name ("Normal", "Bold"), which
    // many families call otherwise ("Book", "Regular"), and falls back on the
    // family's first face. Name the face that font matching picks instead.
    QFont face = shown;
    face.setFamily(shownFamily);
    shown.setStyleName(faceName(face));
    chooser->setCurrentFont(shown);
    selectValue(colours, Font.Color, QStringLiteral("سفارشی"));
    selectValue(scripts, Font.Charset, QStringLiteral("دیگر"));
    if (QLineEdit* sample = this->sample())
        sample->setText(QString::fromUtf8(persianSample));
}

void TFontDialog::takeChosenFont()
{
    const QFont chosen = chooser->currentFont();
    // A family left as it was keeps the name the dialog holds, also when the
    // machine lacks that font and the chooser shows its stand-in.
    if (chosen.family() != shownFamily)
        Font.Name = chosen.family();
    Font.setSize(chosen.pointSize());
    Font.Color = colours->currentData().toUInt();
    Font.Charset = TFontCharset(scripts->currentData().toUInt());
    TFontStyles style;
    style.setFlag(fsBold, chosen.bold());
    style.setFlag(fsItalic, chosen.italic());
    style.setFlag(fsUnderline, chosen.underline());
    style.setFlag(fsStrikeOut, chosen.strikeOut());
    Font.Style = style;
}
