// The keyed push button, the menu button and the bit button (the two with glyphs from image
// lists), the bitmap button and the keyed list box.
#pragma once

#include <QImage>
#include <QPointer>

#include "platform/edits/RzListBox.h"
#include "platform/edits/RzMenuButton.h"
#include "ui/controls/QelControlsUnit.h"
#include "ui/controls/QelSmallControls.h"

// When a button rebuilds its glyph from the lists after a property was written.
enum class TQelGlyphRebuild {
    WhenListAssigned, // Images: the new list is assigned; ImageIndex and DisabledImages: Images is
    Always,           // every write
    BitBtn,           // Images and ImageIndex always, DisabledImages only with more than one glyph
};

// A button glyph that may come from an image list: Images and DisabledImages with ImageIndex (-1 at
// creation) build Glyph. While the glyph comes from the list, Glyph is not stored in the form and
// NumGlyphs is at most 1 for a button with an action, else 2.
class TQelListGlyph
{
public:
    explicit TQelListGlyph(TQelGlyphRebuild rule) : m_rule(rule) {}
    virtual ~TQelListGlyph() = default;

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    TImageList *DisabledImages() const { return m_disabledImages; }
    void SetDisabledImages(TImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int NumGlyphs() const;
    void SetNumGlyphs(int count);
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);

    // Images is assigned and ImageIndex lies inside it.
    bool GlyphFromList() const;
    // Whether the form stores Glyph.
    bool StoresGlyph() const { return !GlyphFromList(); }
    // Builds the glyph from the lists (nothing when it does not come from them).
    void RebuildGlyph();

protected:
    virtual bool HasAction() const = 0;
    // Glyph changed: the button shows it.
    virtual void GlyphChanged() = 0;
    // The glyph as an icon: its first glyph with the transparent colour see-through.
    QIcon GlyphIcon() const;

private:
    int glyphLimit() const { return HasAction() ? 1 : 2; }

    TQelGlyphRebuild m_rule;
    QPointer<TImageList> m_images;
    QPointer<TImageList> m_disabledImages;
    int m_imageIndex = -1;
    int m_numGlyphs = 1;
    QImage m_glyph;
};

class TQelButton : public TRzButton,
                   public TQelHelpProperties,
                   public TQelDisabledOnCheckOut,
                   public TQelDragOverAdapter,
                   public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelButton(QWidget *parent = nullptr);

    // The buttons a modal form remembers: the one Enter presses, the one closing the window clicks.
    bool Default = false;
    bool Cancel = false;
};

class TQelMenuButton : public TRzMenuButton,
                       public TQelListGlyph,
                       public TQelHelpProperties,
                       public TQelDisabledOnCheckOut,
                       public TQelSecureBytes8,
                       public TQelDragOverAdapter,
                       public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelMenuButton(QWidget *parent = nullptr);
    ~TQelMenuButton() override;

protected:
    bool HasAction() const override { return Action() != nullptr; }
    void GlyphChanged() override { setIcon(GlyphIcon()); }
    void mouseMoveEvent(QMouseEvent *event) override;
};

class TQelBitBtn : public TRzBitBtn,
                   public TQelListGlyph,
                   public TQelHelpProperties,
                   public TQelDisabledOnCheckOut
{
    Q_OBJECT
public:
    explicit TQelBitBtn(QWidget *parent = nullptr);
    ~TQelBitBtn() override;

protected:
    bool HasAction() const override { return Action() != nullptr; }
    void GlyphChanged() override { setIcon(GlyphIcon()); }
    void mouseMoveEvent(QMouseEvent *event) override;
};

// A bitmap button that forms can key for help and check-out locking; framed like the others.
class TQelBmpButton : public TRzBmpButton,
                      public TQelHelpProperties,
                      public TQelDisabledOnCheckOut,
                      public TQelDragOverAdapter,
                      public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelBmpButton(QWidget *parent = nullptr);
};

class TQelListBox : public TRzListBox,
                    public TQelKeyedDataControl,
                    public TQelHelpProperties,
                    public TQelDisabledOnCheckOut,
                    public TQelDragOverAdapter,
                    public TQelFramedSettings
{
    Q_OBJECT
public:
    explicit TQelListBox(QWidget *parent = nullptr);
};
