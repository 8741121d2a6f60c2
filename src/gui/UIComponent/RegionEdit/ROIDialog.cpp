/*
 * Lets the user draw one rectangle on a still picture and read it back in picture pixels. The page
 * holds a drawing view above two buttons, and the view keeps the rectangle, so setRect and getRect
 * work on the view's shape. Call setImage before setRect, because setImage clears the shape. OK
 * ends the dialog with result 1, after which getRect gives the final rectangle.
 */
#include "UIComponent/RegionEdit/ROIDialog.h"

#include "UIComponent/RegionEdit/DrawableImageView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

struct ROIDialog::Form {
    QVBoxLayout* verticalLayout;
    CDrawableImageView* imgWidget;
    QHBoxLayout* horizontalLayout;
    QPushButton* btnMaxRegion;
    QPushButton* saveButton;

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("ROIDialog"));
        page->resize(807, 698);
        page->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // The -1 leaves the top margin at the style's default, while the other three are fixed.
        verticalLayout->setContentsMargins(0, -1, 0, 9);
        imgWidget = new CDrawableImageView(page);
        imgWidget->setObjectName(QStringLiteral("imgWidget"));
        verticalLayout->addWidget(imgWidget);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        btnMaxRegion = new QPushButton(ROIDialog::tr("Maximize Region"), page);
        btnMaxRegion->setObjectName(QStringLiteral("btnMaxRegion"));
        saveButton = new QPushButton(ROIDialog::tr("OK"), page);
        saveButton->setObjectName(QStringLiteral("saveButton"));
        saveButton->setDefault(true);
        horizontalLayout->addWidget(btnMaxRegion);
        horizontalLayout->addWidget(saveButton);
        verticalLayout->addLayout(horizontalLayout);
    }
};

ROIDialog::ROIDialog(const QString& roiKind, QWidget* parent)
    : CFrameDialog(QString(), parent), ui(new Form), m_roiKind(roiKind)
{
    setTitle(titleOf(roiKind));
    auto* page = new QWidget(this);
    ui->setupUi(page);
    setContentWidget(page);
    ui->saveButton->setDefault(true);
    connect(ui->saveButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui->btnMaxRegion, &QPushButton::clicked, ui->imgWidget, &CDrawableImageView::maximizeShape);
}

// Frees only the struct of pointers; the widgets in it are Qt children and go with the dialog.
ROIDialog::~ROIDialog() { delete ui; }

CDrawableImageView* ROIDialog::view() const { return ui->imgWidget; }

// The match is exact and case-sensitive: "FocusROI" gives "Focus ROI", while "focusroi" falls
// through to the null string.
QString ROIDialog::titleOf(const QString& roiKind)
{
    if (roiKind == QLatin1String("BarCodeROI"))
        return tr("Barcode ROI");
    if (roiKind == QLatin1String("MatrixCodeROI"))
        return tr("Matrixcode ROI");
    if (roiKind == QLatin1String("ExposureROI"))
        return tr("Exposure ROI");
    if (roiKind == QLatin1String("FocusROI"))
        return tr("Focus ROI");
    if (roiKind == QLatin1String("VisionROI"))
        return tr("Vision ROI");
    return QString();
}

bool ROIDialog::setImage(const QImage& image)
{
    // Cleared before the null check, so a null picture also drops the old shape, although the view
    // is given no new picture.
    ui->imgWidget->clearShape();
    m_image = image;
    if (image.isNull())
        return false;
    ui->imgWidget->setImage(image);
    ui->imgWidget->setDrawMode(1);
    return true;
}

void ROIDialog::setRect(const QRectF& rect)
{
    // Written as a negated "greater than" so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    ui->imgWidget->setImageRects({rect});
    // Taken from the view's shape, not from the argument, so showEvent still maximizes when the
    // view ended up with no area.
    m_hasRect = ui->imgWidget->shapeRect().width() > 0 && ui->imgWidget->shapeRect().height() > 0;
    ui->imgWidget->update();
}

QRectF ROIDialog::getRect() const
{
    const QRectF r = ui->imgWidget->getImageRect();
    // A shape without area comes back as all zeros: one 0 wide and 40 high gives 0, 0, 0, 0.
    if (!(r.width() > 0) || !(r.height() > 0))
        return QRectF(0, 0, 0, 0);
    return r;
}

void ROIDialog::showEvent(QShowEvent* event)
{
    // The page's ROI stays; only a dialog without one starts from the whole picture.
    if (!m_hasRect)
        ui->imgWidget->maximizeShape();
    CFrameDialog::showEvent(event);
}
