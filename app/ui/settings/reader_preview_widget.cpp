/*
 * Shows a fixed-height, vertically scrolling sample of the reader: a section title, a comment and
 * a long prayer, laid out and painted with the reader's ReaderStyle and RowLayout from the current
 * preferences. The sample lines are built once and shared. Each preference update recolors the
 * scroll area and makes the inner rows widget relayout. That rebuilds every row layout for the
 * current width and sets the widget's height to the sum of the rows, so the scroll area knows how
 * far to scroll.
 */
#include "ui/settings/reader_preview_widget.h"

#include "controllers/preference_controller.h"
#include "models/book_line.h"
#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_layout.h"

#include <QDateTime>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Paints the preview rows one under the other and is as high as they are.
class PreviewRows final : public QWidget
{
public:
    using QWidget::QWidget;

    // Builds everything from scratch on each call, from the current preferences and width; it runs
    // on every preference update and on every width change.
    void relayout()
    {
        // The style is read from the current preferences on each call, so a changed setting shows
        // at once.
        _style = ReaderStyle::fromPreferences(*preferenceController(), 0);
        _layouts.clear();
        int height = 0;
        for (const PageLine &row : ReaderPreviewWidget::previewLines()) {
            // The width is at least 1, so a widget not yet sized still gives each layout a
            // positive width.
            _layouts.push_back(std::make_unique<RowLayout>(row, _style, qMax(1, width())));
            height += _layouts.back()->height();
        }
        // The fixed height is the sum of the rows, at least 1 when there are none, and it is what
        // the scroll area scrolls over.
        setFixedHeight(qMax(1, height));
        update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only a width change relays out: the height change that setFixedHeight causes keeps the
        // width, so it does not start another pass.
        if (event->oldSize().width() != event->size().width())
            relayout();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The whole widget takes the style's background color first, and each row then paints over
        // it.
        painter.fillRect(rect(), QColor::fromRgba(_style.partColor(Role::background)));
        qreal y = 0;
        for (const auto &layout : _layouts) {
            // Rows are painted in the same order and with the same heights that relayout summed,
            // so each starts where the one above ends.
            layout->paint(painter, QPointF(0, y));
            y += layout->height();
        }
    }

private:
    ReaderStyle _style;
    std::vector<std::unique_ptr<RowLayout>> _layouts;
};

// Builds the three sample lines; previewLines calls it once and keeps the result.
QList<PageLine> buildPreviewLines()
{
    SectionData::Fields section;
    // The ids are fixed values, and updatedAt is the time of the one build.
    section.id = 1878;
    section.isCollapsed = 0;
    section.updatedAt = QDateTime::currentDateTime();
    // Every language field of the section is filled, so any chosen column has a title to show.
    section.arabic = QStringLiteral("الصلاة الربانية");
    section.coptic = QStringLiteral("Ⲡⲓϣ̀ⲗⲏⲗ ⲛ̀ⲧⲉ Ⲡ̀ϭⲟⲓⲥ");
    section.dutch = QStringLiteral("Het Onzevader");
    section.english = QStringLiteral("The Lord's Prayer");
    section.french = QStringLiteral("Le Notre Père");
    section.german = QStringLiteral("Das Vaterunser");
    section.indonesian = QStringLiteral("Doa Bapa Kami");
    section.italian = QStringLiteral("Il Padre Nostro");
    section.portuguese = QStringLiteral("Pai Nosso");
    section.simplifiedChinese = QStringLiteral("主祷文");
    section.spanish = QStringLiteral("El Padrenuestro");
    section.thai = QStringLiteral("บทข้าแต่พระบิดา");
    section.traditionalChinese = QStringLiteral("主禱文");
    section.turkish = QStringLiteral("Rab'bin Duası");
    section.urdu = QStringLiteral("دعائے ربانی");

    // The title line is a named line that carries the section, with an empty response, in the
    // congregationNorth role.
    BookLine::Named header;
    header.lineId = 1749;
    // The section data is wrapped as a UISection before it goes into the named line.
    header.section = UISection(SectionData(section));
    BookLine headerLine(Response(), Role::congregationNorth, header);

    Response::Fields comment;
    comment.english = QStringLiteral("The congregation recites The Lord's Prayer.");
    // Only the English field is set for the comment.
    BookLine commentLine(Response(comment), Role::comment);

    Response::Fields prayer;
    // The prayer fills the same fifteen language fields as the title and is long, so wrapping
    // shows in the preview.
    prayer.english = QStringLiteral(
        "Our Father Who art in heaven, hallowed be Thy name. Thy kingdom come, Thy will be done, on earth as it is in "
        "Heaven. Give us this day our daily bread; and forgive us our trespasses, as we forgive those who trespass "
        "against us; and lead us not into temptation, but deliver us from the evil one. In Christ Jesus our Lord, for "
        "Thine is the Kingdom and the Power and the Glory forever. Amen.");
    // Arabic and Urdu give the preview right-to-left text next to the left-to-right languages.
    prayer.arabic = QStringLiteral(
        "أبانا الذي في السماوات، ليتقدس اسمك، ليأت ملكوتك، لتكن مشيئتك، كما في السماء كذلك على الأرض. خبزنا كفافنا "
        "أعطنا اليوم، واغفر لنا ذنوبنا كما نغفر نحن أيضًا للمذنبين إلينا، ولا تدخلنا في تجربة، لكن نجنا من الشرير. "
        "بالمسيح يسوع ربنا، لأن لك الملك والقوة والمجد إلى الأبد. آمين.");
    prayer.coptic = QStringLiteral(
        "Ⲡⲉⲛⲓⲱⲧ ⲉⲧϧⲉⲛ ⲛⲓⲫⲏⲟⲩⲓ̀: ⲙⲁⲣⲉϥⲧⲟⲩⲃⲟ ⲛ̀϶ⲉ ⲡⲉⲕⲣⲁⲛ: ⲙⲁⲣⲉⲥ̀ⲓ̀ ⲛ̀϶ⲉ ⲧⲉⲕⲙⲉⲧⲟⲩⲣⲟ: ⲡⲉⲧⲉϩⲛⲁⲕ ⲙⲁⲣⲉϥϣⲱⲡⲓ: ⲙ̀ⲫ̀ⲣⲏϯ "
        "ϧⲉⲛ ⲧ̀ⲫⲉ ⲛⲉⲙ ϩⲓϫⲉⲛ ⲡⲓⲕⲁϩⲓ. Ⲡⲉⲛⲱⲓⲕ ⲛ̀ⲧⲉ ⲣⲁⲥϯ ⲙⲏⲓϥ ⲛⲁⲛ ⲙ̀ⲫⲟⲟⲩ. Ⲟⲩⲟϩ ⲭⲁ ⲛⲏⲉⲧⲉⲣⲟⲛ ⲛⲁⲛ ⲉ̀ⲃⲟⲗ: ⲙ̀ⲫ̀ⲣⲏϯ ϩⲱⲛ "
        "ⲉ̀ⲧⲉⲛⲭⲱ ⲉ̀ⲃⲟⲗ ⲛ̀ⲛⲏⲉⲧⲉ ⲟⲩⲟⲛ ⲧⲁⲛ ⲉ̀ⲣⲱⲟⲩ. Ⲟⲩⲟϩ ⲙ̀ⲡⲉⲣⲉⲛⲧⲉⲛ ⲉ̀ϧⲟⲩⲛ ⲉ̀ⲡⲓⲣⲁⲥⲙⲟⲥ: ⲁⲗⲗⲁ ⲛⲁϩⲙⲉⲛ ⲉ̀ⲃⲟⲗϩⲁ "
        "ⲡⲓⲡⲉⲧϩⲱⲟⲩ. Ϧⲉⲛ Ⲡⲓⲭ̀ⲣⲓⲥⲧⲟⲥ Ⲓⲏ̅ⲥ̅ Ⲡⲉⲛϭⲟⲓⲥ: ϫⲉ ⲑⲱⲕ ⲧⲉ ϯⲙⲉⲧⲟⲩⲣⲟ ⲛⲉⲙ ϯϫⲟⲙ ⲛⲉⲙ ⲡⲓⲱ̀ⲟⲩ ϣⲁ ⲉ̀ⲛⲉϩ. Ⲁ̀ⲙⲏⲛ.");
    prayer.german = QStringLiteral(
        "Vater unser im Himmel, geheiligt werde dein Name. Dein Reich komme. Dein Wille geschehe, wie im Himmel so "
        "auf Erden. Unser tägliches Brot gib uns heute. Und vergib uns unsere Schuld, wie auch wir vergeben unsern "
        "Schuldigern. Und führe uns nicht in Versuchung, sondern erlöse uns von dem Bösen. In Christus Jesus, unserem "
        "Herrn, denn dein ist das Reich und die Kraft und die Herrlichkeit in Ewigkeit. Amen.");
    prayer.french = QStringLiteral(
        "Notre Père qui es aux cieux, que ton nom soit sanctifié, que ton règne vienne, que ta volonté soit faite sur "
        "la terre comme au ciel. Donne-nous aujourd'hui notre pain de ce jour. Pardonne-nous nos offenses, comme nous "
        "pardonnons aussi à ceux qui nous ont offensés. Et ne nous soumets pas à la tentation, mais délivre-nous du "
        "Mal. En Jésus-Christ notre Seigneur, car c'est à toi qu'appartiennent le règne, la puissance et la gloire, "
        "pour les siècles des siècles. Amen.");
    prayer.dutch = QStringLiteral(
        "Onze Vader, die in de hemel zijt, uw naam worde geheiligd; uw rijk kome; uw wil geschiede, op aarde zoals "
        "in de hemel. Geef ons heden ons dagelijks brood; en vergeef ons onze schulden, zoals ook wij vergeven aan "
        "onze schuldenaren; en leid ons niet in bekoring, maar verlos ons van het kwade. In Christus Jezus, onze Heer, "
        "want van U is het koninkrijk en de kracht en de heerlijkheid in eeuwigheid. Amen.");
    prayer.spanish = QStringLiteral(
        "Padre nuestro que estás en los cielos, santificado sea tu nombre. Venga tu reino. Hágase tu voluntad, como "
        "en el cielo, así también en la tierra. El pan nuestro de cada día, dánoslo hoy. Y perdónanos nuestras "
        "deudas, como también nosotros perdonamos a nuestros deudores. Y no nos metas en tentación, mas líbranos del "
        "mal. En Cristo Jesús nuestro Señor, porque tuyo es el reino, y el poder, y la gloria, por siempre. Amén.");
    prayer.italian = QStringLiteral(
        "Padre nostro che sei nei cieli, sia santificato il tuo nome, venga il tuo regno, sia fatta la tua volontà, "
        "come in cielo così in terra. Dacci oggi il nostro pane quotidiano, e rimetti a noi i nostri debiti come noi "
        "li rimettiamo ai nostri debitori, e non ci indurre in tentazione, ma liberaci dal male. In Cristo Gesù nostro "
        "Signore, perché tuo è il regno, la potenza e la gloria nei secoli. Amen.");
    prayer.turkish = QStringLiteral(
        "Göklerdeki Babamız, adın kutsal kılınsın. Egemenliğin gelsin. Gökte olduğu gibi, yeryüzünde de senin "
        "istediğin olsun. Bugün bize gündelik ekmeğimizi ver. Bize karşı suç işleyenleri bağışladığımız gibi, sen de "
        "suçlarımızı bağışla. Bizi ayartılmaya uğratma, kötü olandan kurtar. Rabbimiz Mesih İsa'da, çünkü egemenlik, "
        "güç ve yücelik sonsuzlara dek senindir. Amin.");
    // The Chinese texts contain no spaces, unlike most of the others.
    prayer.simplifiedChinese = QStringLiteral(
        "我们在天上的父，愿人都尊你的名为圣。愿你的国降临，愿你的旨意行在地上，如同行在天上。我们日用的饮食，今日赐给我们。"
        "免我们的债，如同我们免了人的债。不叫我们遇见试探，救我们脱离凶恶。借着我们的主基督耶稣，因为国度、权柄、荣耀，"
        "全是你的，直到永远。阿们。");
    prayer.traditionalChinese = QStringLiteral(
        "我們在天上的父，願人都尊你的名為聖。願你的國降臨，願你的旨意行在地上，如同行在天上。我們日用的飲食，今日賜給我們。"
        "免我們的債，如同我們免了人的債。不叫我們遇見試探，救我們脫離兇惡。藉著我們的主基督耶穌，因為國度、權柄、榮耀，"
        "全是你的，直到永遠。阿們。");
    prayer.portuguese = QStringLiteral(
        "Pai nosso que estás nos céus, santificado seja o teu nome. Venha o teu reino. Seja feita a tua vontade, assim "
        "na terra como no céu. O pão nosso de cada dia nos dá hoje. E perdoa-nos as nossas dívidas, assim como nós "
        "perdoamos aos nossos devedores. E não nos deixes cair em tentação, mas livra-nos do mal. Em Cristo Jesus "
        "nosso Senhor, porque teu é o reino, e o poder, e a glória, para sempre. Amém.");
    prayer.urdu = QStringLiteral(
        "اے ہمارے باپ، تو جو آسمان پر ہے، تیرا نام پاک مانا جائے۔ تیری بادشاہی آئے۔ تیری مرضی جیسی آسمان پر پوری "
        "ہوتی ہے زمین پر بھی ہو۔ ہماری روز کی روٹی آج ہمیں دے۔ اور جس طرح ہم نے اپنے قرضداروں کو معاف کیا ہے تو بھی "
        "ہمارے قرض ہمیں معاف کر۔ اور ہمیں آزمائش میں نہ لا بلکہ برائی سے بچا۔ ہمارے خداوند مسیح یسوع میں، کیونکہ "
        "بادشاہی اور قدرت اور جلال ہمیشہ تیرے ہی ہیں۔ آمین۔");
    prayer.indonesian = QStringLiteral(
        "Bapa kami yang di sorga, dikuduskanlah nama-Mu, datanglah Kerajaan-Mu, jadilah kehendak-Mu di bumi seperti "
        "di sorga. Berikanlah kami pada hari ini makanan kami yang secukupnya dan ampunilah kami akan kesalahan kami, "
        "seperti kami juga mengampuni orang yang bersalah kepada kami; dan janganlah membawa kami ke dalam pencobaan, "
        "tetapi lepaskanlah kami dari pada yang jahat. Dalam Kristus Yesus Tuhan kami, karena Engkaulah yang empunya "
        "Kerajaan dan kuasa dan kemuliaan sampai selama-lamanya. Amin.");
    prayer.thai = QStringLiteral(
        "ข้าแต่พระบิดาแห่งข้าพระองค์ทั้งหลายผู้สถิตในสวรรค์ ขอให้พระนามของพระองค์เป็นที่เคารพสักการะ "
        "ขอให้แผ่นดินของพระองค์มาตั้งอยู่ ขอให้เป็นไปตามน้ำพระทัยของพระองค์ในสวรรค์เป็นอย่างไร ในแผ่นดินโลกก็ให้เป็นอย่างนั้น "
        "ขอทรงโปรดประทานอาหารประจำวันแก่ข้าพระองค์ทั้งหลายในวันนี้ ขอทรงโปรดยกหนี้ของข้าพระองค์ "
        "เหมือนข้าพระองค์ยกหนี้ของผู้อื่น ขออย่านำข้าพระองค์เข้าไปในการทดลอง แต่ขอให้พ้นจากซึ่งชั่วร้าย "
        "ในพระเยซูคริสต์องค์พระผู้เป็นเจ้าของเรา เพราะว่าราชอาณาจักร และฤทธานุภาพ และพระสิริ เป็นของพระองค์เป็นนิตย์ อาเมน");
    // The prayer shares the title's congregationNorth role but is not a named line.
    BookLine prayerLine(Response(prayer), Role::congregationNorth);

    // The order is title, comment, prayer; the second PageLine argument is true only for the
    // title.
    return {PageLine(headerLine, true), PageLine(commentLine, false), PageLine(prayerLine, false)};
}

} // namespace

ReaderPreviewWidget::ReaderPreviewWidget(QWidget *parent)
    : QWidget(parent)
    , _scroll(new QScrollArea(this))
    , _rows(new PreviewRows)
{
    // The preview's height never changes; taller content scrolls inside it.
    setFixedHeight(previewHeight);
    _scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget gets the viewport's width. With the horizontal bar off, the rows always
    // wrap to that width rather than widen, while their fixed height still decides the vertical
    // extent.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the parentless rows widget here.
    _scroll->setWidget(_rows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    // Any controller update reruns build, without checking what changed.
    connect(preferenceController(), &PreferenceController::updated, this, &ReaderPreviewWidget::build);
    build();
}

const QList<PageLine> &ReaderPreviewWidget::previewLines()
{
    // A function-local static: it is built on the first call, and every preview then uses the same
    // list.
    static const QList<PageLine> lines = buildPreviewLines();
    return lines;
}

void ReaderPreviewWidget::build()
{
    const RoleColorMap colors = preferenceController()->bookAppearanceColors();
    QPalette palette = _scroll->palette();
    // The scroll area's background uses the background role's color, or opaque black when the map
    // has none.
    palette.setColor(QPalette::Window, QColor::fromRgba(colors.value(Role::background, 0xFF000000)));
    _scroll->setPalette(palette);
    // The cast holds because the constructor always makes _rows a PreviewRows.
    static_cast<PreviewRows *>(_rows)->relayout();
}
