/*
 * Builds the frame around a page section: the constructor creates the border lines, caption bar,
 * size menu, printing controller and translator and sets their start values. The image lists come
 * from one shared record, which must be filled before a frame is constructed, since a list put
 * there later does not reach existing frames. The hooks defined here are empty, leaving the
 * reaction to derived frames. A separate lookup goes from a frame to the check-in controller of
 * its enclosing layout control.
 */
#include "ui/panels/QelCaptionedFrameUnit.h"

#include "ui/controls/QelControlsUnit.h"

TQelCaptionedFrameImages &CaptionedFrameImages()
{
    // Created on the first call and returned by reference, so what the application writes into it
    // is what later frames read.
    static TQelCaptionedFrameImages images;
    return images;
}

namespace
{

TShape *borderLine(QWidget *frame, const char *name, TAlign align)
{
    auto *shape = new TShape(frame);
    shape->setObjectName(QString::fromLatin1(name));
    shape->SetPenColor(QelFrameBorderColor);
    shape->SetBrushColor(QelFrameBorderColor);
    // One pixel each way is enough: the alignment stretches the line along its side, and the other
    // dimension stays 1 as its thickness.
    shape->resize(1, 1);
    SetAlign(shape, align);
    return shape;
}

TMenuItem *menuItem(TPopupMenu *menu, const char *name, const QString &caption, int image = -1)
{
    TMenuItem *item = menu->AddItem(caption, image);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// The six steps of the size menu's increase and decrease entries.
void addSteps(TMenuItem *owner, QWidget *menuParent, TImageList *images)
{
    // The size menu is the parent, not the entry that opens the submenu, so the submenu lives as
    // long as the size menu does.
    auto *sub = new TPopupMenu(menuParent);
    sub->SetImages(images);
    const std::pair<const char *, int> steps[] = {{"1", -1},   {"5", -1},   {"10", 13},
                                                  {"20", 183}, {"50", 181}, {"100", 182}};
    for (auto [caption, image] : steps)
        sub->AddItem(QString::fromLatin1(caption), image);
    owner->setMenu(sub);
}

} // namespace

TQelCaptionedFrame::TQelCaptionedFrame(QWidget *parent) : TQelFrame(parent)
{
    resize(452, 201);
    // Without this a child widget does not fill its own background, and the palette colour set
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, clWindow.ToQColor());
    setPalette(pal);
    setFocusPolicy(Qt::TabFocus);

    wShape1 = borderLine(this, "wShape1", alRight);
    wShape2 = borderLine(this, "wShape2", alLeft);
    wShape3 = borderLine(this, "wShape3", alBottom);
    wShape4 = borderLine(this, "wShape4", alTop);
    wShape4->hide();

    const TQelCaptionedFrameImages &images = CaptionedFrameImages();
    QelCaptionPanel = new TQelCaptionPanel(this);
    QelCaptionPanel->setObjectName(QStringLiteral("QelCaptionPanel"));
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPixelSize(11);
    captionFont.setBold(true);
    QelCaptionPanel->setFont(captionFont);
    QPalette captionPalette = QelCaptionPanel->palette();
    captionPalette.setColor(QPalette::WindowText, clWindow.ToQColor());
    QelCaptionPanel->setPalette(captionPalette);
    // Both state flags of a new panel are false, which already means maximised, so this states the
    // start value without changing the state.
    QelCaptionPanel->SetQelState(pcsMaximized);
    QelCaptionPanel->QelMaxHeight = 200;
    QelCaptionPanel->SetQelIconIndex(1);
    QelCaptionPanel->SetQelFocusedIconIndex(-1);
    QelCaptionPanel->SetQelFilterIconIndex(0);
    QelCaptionPanel->SetQelBackIconIndex(0);
    QelCaptionPanel->SetQelMaximizeIconIndex(2);
    QelCaptionPanel->SetQelCustomizeIconIndex(6);
    QelCaptionPanel->SetQelMinimizeIconIndex(0);
    QelCaptionPanel->SetQelFullScreenIconIndex(1);
    QelCaptionPanel->SetQelRestoreIconIndex(2);
    QelCaptionPanel->SetQelBtn1IconIndex(0);
    QelCaptionPanel->SetQelBtn2IconIndex(0);
    QelCaptionPanel->SetQelLargeImages(images.CaptionLargeImages);
    QelCaptionPanel->SetQelSmallImages(images.CaptionSmallImages);
    QelCaptionPanel->SetMouseOverImages(images.CaptionMouseOverImages);
    QelCaptionPanel->SetShrinkExpandImages(images.CaptionShrinkExpandImages);
    QelCaptionPanel->SecurID = 0;
    QelCaptionPanel->QelUseStyle = false;

    PanelSizeMenu = new TQELTreePopupMenu(this);
    PanelSizeMenu->setObjectName(QStringLiteral("PanelSizeMenu"));
    PanelSizeMenu->SetImages(images.GlobalImages);
    mMandatoryFields = menuItem(PanelSizeMenu, "mMandatoryFields", QStringLiteral("Mandatory Fields"), 453);
    mMandatoryFields->setVisible(false);
    mShowHide = menuItem(PanelSizeMenu, "mShowHide", QStringLiteral("Show/Hide"));
    mShowHideSeparator = menuItem(PanelSizeMenu, "mShowHideSeparator", QStringLiteral("-"));
    // The caption "-" alone does not make a dividing line; this call does.
    mShowHideSeparator->setSeparator(true);
    mIncreaseBy = menuItem(PanelSizeMenu, "mIncreaseBy", QStringLiteral("Increase by"), 69);
    addSteps(mIncreaseBy, PanelSizeMenu, images.GlobalImages);
    DecreaseBy1 = menuItem(PanelSizeMenu, "DecreaseBy1", QStringLiteral("Decrease by"), 227);
    addSteps(DecreaseBy1, PanelSizeMenu, images.GlobalImages);
    N1 = menuItem(PanelSizeMenu, "N1", QStringLiteral("-"));
    N1->setSeparator(true);
    mRestore = menuItem(PanelSizeMenu, "mRestore", QStringLiteral("Restore"), 244);

    QelPrintingController = new TQelPrintingController(this);
    QelPrintingController->setObjectName(QStringLiteral("QelPrintingController"));

    IvTranslator0 = new TTranslator(this);
    IvTranslator0->setObjectName(QStringLiteral("IvTranslator0"));
}

TQelCaptionedFrame::~TQelCaptionedFrame() = default;

void TQelCaptionedFrame::SetPortletExpanded(bool) {}

void TQelCaptionedFrame::SetFrameReadOnly(bool) {}

void TQelCaptionedFrame::AfterLoadState(int, bool) {}

QString TQelCaptionedFrame::GetWebHelpKey() const
{
    // Asked through the virtual getter, so an override counts. With an empty prefix a frame named
    // "OrdersFrame" gives "OrdersFrame".
    const QString prefix = GetQelWebPrefix();
    return prefix.isEmpty() ? objectName() : prefix;
}

IQelCheckinController *GetFrameCheckInController(const TQelCaptionedFrame *frame)
{
    if (!frame)
        return nullptr;
    QWidget *start = const_cast<TQelCaptionedFrame *>(frame);
    // The base GetCaptionPanel returns null even though the frame has a panel, so only a derived
    // frame that overrides it gets the full-screen treatment below.
    const TQelCaptionPanel *panel = frame->GetCaptionPanel();
    // FullScreenOwner is a guarded pointer: if the owner is unset or already destroyed, the search
    // starts from the frame itself.
    if (panel && panel->QelState() == pcsFullScreen && frame->FullScreenOwner)
        start = frame->FullScreenOwner;
    // A dynamic_cast of null gives null, so having no layout control and having one that holds no
    // controller both end in a null result.
    auto *holder = dynamic_cast<IQelCheckinControllerHolder *>(FindEnclosingLayoutControl(start));
    return holder ? holder->GetQelCheckinController() : nullptr;
}

bool FrameLoadBlocked(const TQelCaptionedFrame *)
{
    return false;
}

void UpdateFrameAfterLoad(TQelCaptionedFrame *, bool) {}

void BeforeFrameLoad(TQelCaptionedFrame *, bool) {}
