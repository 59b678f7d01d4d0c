/*
 * Builds the gallery's pages: windows filled with the app's widgets in chosen states, each with a
 * list of shots. A builder makes a page window, puts widgets into the app view inside it, in a
 * CaptionGrid or a layout of its own, and adds the shots. A shot has a name suffix, a setup step
 * that brings the page into its state through focus, clicks or calls, and optionally a function
 * naming another widget to grab and a closing step. Shots of one page share its window, so their
 * order matters. The list of builders is returned by pages().
 */
#include "gallery_pages.h"

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/app_update/app_version_label.h"
#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/create_po_state_picker.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/common/expiration_date_field.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/common/price_displays.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/common/update_style_popup.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/focusable_tap_target.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/desktop/primitives/input_chrome.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/primitives/loading_select_field.h"
#include "ui/desktop/primitives/segmented_choice.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

namespace ferrolyn::gallery {

namespace {

// The same for all pages. The overlays page relies on it: a stretch there pushes the last row down
// to this edge, which leaves a state menu opened from it little room below.
constexpr int kPageHeight = 1000;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #9B9EAC;"));
    return l;
}

// The app's widget tree, sized to the page width: a top-level window (the
// runner's) holding the app's root view, which carries the window-width scale.
// Pages put their components into the view; floating layers and dialogs go to
// the top-level window, as in the app.
std::unique_ptr<QWidget> pageWindow(const QString& title, int width)
{
    // The returned pointer owns everything: the layout and the view become the window's children
    // and go with it.
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("UI gallery: ") + title);
    auto* windowLayout = new QVBoxLayout(window.get());
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    auto* view = new QWidget;
    // appView finds the view by this name, so the two strings must stay the same.
    view->setObjectName(QStringLiteral("appRoot"));
    view->setAutoFillBackground(true);
    // Attached before a page adds its widgets; pages later reach this scale by passing the view to
    // UiScale::of or UiScale::find.
    new UiScale(view);
    windowLayout->addWidget(view);
    window->resize(width, kPageHeight);
    return window;
}

// The app's root view inside a page window.
QWidget* appView(const Page& page)
{
    // The layout has made the view a direct child of the window, so the search need not go deeper
    // and cannot meet a nested widget of the same name. Page builders use the result without a
    // null test.
    return page.window->findChild<QWidget*>(QStringLiteral("appRoot"), Qt::FindDirectChildrenOnly);
}

// Paints through a callback; for the free painting functions.
class PaintBox : public QWidget {
public:
    // The callback must not be empty, because every paint calls it. It receives the box's own
    // rectangle, which starts at (0, 0).
    PaintBox(QSize size, std::function<void(QPainter&, const QRect&)> paint, QWidget* parent = nullptr)
        : QWidget(parent), m_paint(std::move(paint))
    {
        // A fixed size keeps layouts from stretching the box, so a painter is shown at exactly the
        // size given.
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A new painter for every paint, so pens, brushes and transforms set by a callback do not
        // carry over to the next one.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

// Puts widgets side by side in one box, so that several variants can share a single grid cell. The
// layout moves them from their first parent to the box, which then owns them.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, int spacing = 16)
{
    auto* box = new QWidget(parent);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(spacing);
    for (QWidget* w : widgets)
        lay->addWidget(w);
    // Takes up the spare width, so the widgets stay together at the left.
    lay->addStretch(1);
    return box;
}

// The point is in the widget's own coordinates, so rectangles a component reports about itself can
// be used directly.
void click(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// A click where a user would click: on the top-most widget under the point.
void clickInWindow(QWidget* window, QPoint at)
{
    // Overlays live in the top-level window, above the view.
    QWidget* top = window->window();
    // The point comes in the view's coordinates and is mapped to the top-level window, because
    // childAt there also finds overlays lying above the view.
    const QPoint p = window->mapTo(top, at);
    QWidget* w = top->childAt(p);
    // childAt gives null where no child covers the point; the window itself then takes the click.
    if (!w)
        w = top;
    // Mapped once more, since click expects coordinates of the widget it presses.
    click(w, w->mapFrom(top, p));
}

// Waits while the event loop runs, so that focus changes, timers, animations and repaints go on. A
// plain sleep would hold them all up.
void settle(int ms = 60)
{
    QTest::qWait(ms);
}

// Saved addresses for the suggestion panel.
std::vector<AddressSavedOption> savedAddresses()
{
    // Only the second entry has a second address line, so the panel shows both forms.
    return {
        {"a", {"12 Main St", "", "Dallas", QString("TX"), "75001"}},
        {"b", {"4 Oak Ave", "Suite 300", "Mainville", QString("OH"), "43001"}},
        {"c", {"7 Pine Ct", "", "Reno", QString("NV"), "89501"}},
    };
}

// A complete address with all five parts set, shared by the previews that should show no gaps or
// errors.
AddressInputValue sampleAddress()
{
    return {"1200 Industrial Parkway", "Building 4", "Pittsburgh", QString("PA"), "15222"};
}

std::vector<MenuOption> sortOptions()
{
    // The last option is disabled and carries the reason as its fourth value; the others leave
    // that empty.
    return {
        {QVariant("newest"), QStringLiteral("Newest first"), true, {}},
        {QVariant("oldest"), QStringLiteral("Oldest first"), true, {}},
        {QVariant("price"), QStringLiteral("Price: low to high"), true, {}},
        {QVariant("weight"), QStringLiteral("Weight"), false, QStringLiteral("Not available for this list")},
    };
}

// ---------------------------------------------------------------- base

Page basePage(int width)
{
    // The page owns the window, while the shots below capture plain pointers into it, so they can
    // run only as long as the page is alive.
    Page page{QStringLiteral("base"), pageWindow(QStringLiteral("base"), width), {}};
    QWidget* window = appView(page);
    // The grid installs its layout on the view, and a widget can have only one layout, so a page
    // uses either one CaptionGrid or a layout of its own.
    CaptionGrid grid(window, 1);

    // Makes a field with its own controller and focus handle, both children of the view and so
    // freed with it. The optional last argument hands the focus handle back to the caller, for a
    // shot that has to focus the field.
    auto field = [window](FormInputField::Options o, const QString& text = {}, FocusHandle** handle = nullptr) {
        auto* controller = new TextController(text, window);
        auto* focus = new FocusHandle(window);
        if (handle)
            *handle = focus;
        return new FormInputField(controller, focus, std::move(o), window);
    };

    FormInputField::Options hinted;
    hinted.hint = QStringLiteral("Company name");
    grid.add("Text field, hint", field(hinted));

    FormInputField::Options focused;
    focused.hint = QStringLiteral("Focused");
    FocusHandle* focusedHandle = nullptr;
    // Only the handle is fetched here. The focus itself is requested in the shot, after the window
    // has been activated.
    grid.add("Text field, focused", field(focused, QStringLiteral("Acme Steel"), &focusedHandle));

    FormInputField::Options error;
    error.hint = QStringLiteral("Zip");
    error.hasError = true;
    // Kept in a variable because the tooltip and the shot's enter event both need this field.
    auto* errorField = field(error);
    grid.add("Text field, error", errorField);

    FormInputField::Options secret;
    secret.obscure = true;
    grid.add("Password", field(secret, QStringLiteral("hunter22")));

    FormInputField::Options large;
    large.height = 50;
    large.fontSize = 16;
    large.letterSpacing = 0.64;
    large.padding = QMarginsF(24, 0, 15, 0);
    large.radius = 12;
    large.hintColor = QColor(0xFF616575);
    large.textAlign = Qt::AlignHCenter;
    large.hint = QStringLiteral("Centred, 50 high");
    large.trailing = new CircularSpinner(16, 2, appTokens().accent);
    grid.add("Large variant with trailing", field(large));

    grid.add("Loading select field", new LoadingSelectField(QStringLiteral("Company"), 320, window));

    auto* tapFocus = new FocusHandle(window);
    auto* tap = new FocusableTapTarget(tapFocus, window);
    tap->setMinimumSize(200, 44);
    tap->setPainter([](QPainter& p, const QRect& r, bool f) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The path is inset by 1 pixel because the 2-pixel focus outline is centred on it: at a
        // width of 200 the left edge lies at 1 and the pen covers 0 to 2. Without the inset the
        // outer half would be cut off.
        path.addRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 12, 12);
        p.fillPath(path, appTokens().inputFill);
        if (f) {
            p.setPen(QPen(appTokens().accent, 2));
            p.drawPath(path);
        }
        // Set again before the text, which would otherwise be drawn in the outline's accent colour
        // when focused and in the painter's default pen when not.
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, f ? "Tap target (focused)" : "Tap target");
    });
    grid.add("Focusable tap target", tap);

    auto* card = new QLabel(QStringLiteral("Inner shadow (5, 5), blur 8, spread -2"));
    card->setAlignment(Qt::AlignCenter);
    card->setMinimumSize(320, 70);
    card->setStyleSheet(QStringLiteral("background: #303136; color: white; border-radius: 12px;"));
    // The last number is the corner radius and equals the 12px in the card's style sheet; with
    // different values the shadow would not follow the card's corners.
    grid.add("Inner shadow", new InnerShadow(card, {QPointF(5, 5), 8, -2, Qt::black, 12}, window));

    auto* chromeEdit = new QLineEdit(QStringLiteral("not-an-email"));
    // The editor draws no background or border of its own, so the chrome around it supplies both.
    chromeEdit->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white; padding: 0 16px;"));
    chromeEdit->setMinimumHeight(40);
    grid.add("Error input chrome", new ErrorInputChrome(chromeEdit, 12, window));
    // Comes after the last add, because it places the stretch behind the cells counted so far.
    grid.finish();

    new FieldErrorTooltip(errorField, QStringLiteral("Zip code must be 5 digits"));

    page.shots.push_back({QString(),
                          [window, focusedHandle, errorField] {
                              window->activateWindow();
                              focusedHandle->requestFocus();
                              // No real pointer is over the field during a run, so the enter event
                              // that a hover would cause is sent by hand. All three positions are
                              // the same small offset, as only the entering matters here.
                              QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                              QApplication::sendEvent(errorField, &enter);
                              // One wait covers both the focus change and the hover started above.
                              settle(300);
                          },
                          {},
                          {}});

    // The app dialog over the page: a top-level of its own, grabbed apart.
    auto dialog = std::make_shared<QPointer<AppDialogView>>();
    // The dialog does not exist until the setup step runs, so the three steps share a pointer that
    // the first one fills. It is a QPointer, which turns null when the dialog is deleted, and the
    // other steps then see that instead of a dangling address.
    page.shots.push_back({QStringLiteral("-dialog"),
                          [window, dialog] {
                              *dialog = new AppDialogView(
                                  window,
                                  AppDialogContent{QStringLiteral("Cancel order"),
                                                   QStringLiteral("Are you sure you want to cancel these lines?"),
                                                   AppDialogStatus::error,
                                                   {QStringLiteral("Yes CANCEL LINES"), QStringLiteral("No TAKE ME BACK")},
                                                   std::nullopt},
                                  Scheduler::system());
                              (*dialog)->open();
                              settle(300);
                          },
                          [dialog]() -> QWidget* { return dialog->data(); },
                          [dialog] {
                              // The dialog may already be gone by now, in which case there is
                              // nothing to dismiss.
                              if (*dialog)
                                  (*dialog)->dismiss();
                          }});
    return page;
}

// ---------------------------------------------------------------- inputs

Page inputsPage(int width)
{
    // Shows the input components, mostly as pairs of a normal and an error, locked or disabled
    // variant. The states come from the values passed in, not from typing, apart from the password
    // field near the end.
    Page page{QStringLiteral("inputs"), pageWindow(QStringLiteral("inputs"), width), {}};
    QWidget* window = appView(page);
    CaptionGrid grid(window, 2);

    AddressInputInputs empty;
    empty.stateCodes = usStateCodes();
    empty.label = QStringLiteral("Ship to");
    empty.savedAddresses = savedAddresses();
    grid.add("Address, empty", new AddressInput(empty, window));

    AddressInputInputs preview;
    preview.stateCodes = usStateCodes();
    preview.label = QStringLiteral("Ship to");
    preview.value = sampleAddress();
    grid.add("Address, preview", new AddressInput(preview, window));

    AddressInputInputs errors;
    errors.stateCodes = usStateCodes();
    errors.label = QStringLiteral("Bill to");
    // The value agrees with the messages below: no city, no state and a zip of three digits. The
    // page sets the flag and the texts itself, so a change to the value does not change the errors
    // shown.
    errors.value = {"12 Main St", "", "", std::nullopt, "750"};
    errors.hasError = true;
    errors.cityError = QStringLiteral("City is required");
    errors.stateError = QStringLiteral("State is required");
    errors.zipError = QStringLiteral("Zip code must be 5 digits");
    grid.add("Address, errors", new AddressInput(errors, window));

    AddressInputInputs locked;
    locked.stateCodes = usStateCodes();
    locked.label = QStringLiteral("Mill address");
    locked.value = sampleAddress();
    locked.locked = true;
    grid.add("Address, locked", new AddressInput(locked, window));

    EmailTagInputInputs emails;
    emails.hintText = QStringLiteral("Add e-mail addresses");
    emails.initialEmails = {"buyer@acme-steel.com", "ap@acme-steel.com", "purchasing.lead@northfork-metals.com"};
    grid.add("E-mail tags", new EmailTagInput(emails, window));

    EmailTagInputInputs emailsEmpty;
    emailsEmpty.hintText = QStringLiteral("Add e-mail addresses");
    emailsEmpty.hasError = true;
    grid.add("E-mail tags, empty, error", new EmailTagInput(emailsEmpty, window));

    ExpirationDateFieldInputs date;
    date.value = QStringLiteral("05/10/2027");
    grid.add("Expiration date", new ExpirationDateField(date, window));

    ExpirationDateFieldInputs dateError;
    dateError.value = QStringLiteral("13/40/20");
    // Neither the month 13 nor the day 40 exists, which fits the error flag set next to it.
    dateError.hasError = true;
    auto* dateErrorField = new ExpirationDateField(dateError, window);
    ExpirationDateFieldInputs dateOff;
    dateOff.enabled = false;
    grid.add("Expiration date, error / disabled",
             row(window, {dateErrorField, new ExpirationDateField(dateOff, window)}));

    FileUploadInput::Inputs upload;
    // The empty handler marks the control as usable. The variant captioned as disabled further
    // down differs in having no handler at all.
    upload.onTap = [] {};
    // Copied after the handler was set, so the filled variant is usable as well and differs only
    // in its file name.
    FileUploadInput::Inputs uploaded = upload;
    uploaded.fileName = QStringLiteral("mill-test-report-2026-11-04.pdf");
    grid.add("File upload, empty / filled",
             row(window, {new FileUploadInput(upload, window), new FileUploadInput(uploaded, window)}));

    FileUploadInput::Inputs uploadOff;
    uploadOff.placeholder = QStringLiteral("UPLOAD W-9");
    grid.add("File upload, disabled", new FileUploadInput(uploadOff, window));

    SegmentedControl::Inputs seg;
    seg.options = {{"net30", "Net 30"}, {"net60", "Net 60"}, {"prepay", "Prepay"}};
    seg.selectedValue = QStringLiteral("net60");
    seg.onChanged = [](const QString&) {};
    // Copies options and handler, then clears the selection, so the error variant shows the same
    // choices with none taken.
    SegmentedControl::Inputs segError = seg;
    segError.selectedValue.clear();
    segError.hasError = true;
    // The owner sizes the control.
    auto* segA = new SegmentedControl(seg, window);
    auto* segB = new SegmentedControl(segError, window);
    // The page's scale factor. Fixed sizes given from outside have to be multiplied by it to match
    // components that scale themselves; the password fields below use it too.
    const double f = UiScale::of(window);
    segA->setFixedSize(scaledPx(270, f), scaledPx(40, f));
    segB->setFixedSize(scaledPx(270, f), scaledPx(40, f));
    grid.add("Segmented control / error", row(window, {segA, segB}));

    auto* yes = new YesNoToggle({true, [](bool) {}}, window);
    auto* no = new YesNoToggle({false, [](bool) {}}, window);
    // Has the value true like the first toggle but an empty callback, so the two show the same
    // choice enabled and disabled.
    auto* off = new YesNoToggle({true, {}}, window);
    grid.add("Yes/no toggle: on, off, disabled", row(window, {yes, no, off}));

    auto* stateCtrl = new TextController(QStringLiteral("PA"), window);
    auto* stateFocus = new FocusHandle(window);
    grid.add("Order-header state trigger",
             new CreatePoStateOpenTrigger({77, stateCtrl, stateFocus, [](const QString&) {}, [] {}}, window));

    // The sample has an emoji in the middle of the part number, the kind of character the
    // formatter below deals with.
    auto* kitCtrl = new TextController(QStringLiteral("A36-\U0001F600PL-0.25"), window);
    auto* kit = new KitLineEdit(kitCtrl, window);
    kit->setFormatters({partNumberEmojiFilter()});
    kit->setMinimumWidth(240);
    grid.add("Part number (emoji filter)", kit);

    auto* pw = new CreatePasswordController(window);
    auto* legacy = new LegacyPasswordFields(pw, QStringLiteral("New password"), QStringLiteral("Confirm password"), {},
                                            window);
    // Set through the editor, as typed text would arrive. The confirmation stays empty, so the
    // picture shows one filled and one empty field.
    legacy->newField()->editor()->setText(QStringLiteral("Steel2026"));
    legacy->setFixedWidth(scaledPx(400, f));
    grid.add("Legacy password fields", legacy);
    grid.finish();

    // One shot for the whole page, with the first toggle focused so that its focus look is in the
    // picture too.
    page.shots.push_back({QString(),
                          [window, yes] {
                              window->activateWindow();
                              yes->focusHandle()->requestFocus();
                              settle(300);
                          },
                          {},
                          {}});
    return page;
}

// ---------------------------------------------------------------- menus

Page menusPage(int width)
{
    // The menus are placed in the page as ordinary widgets, open without a click. Only the sort
    // pill opens a real overlay, in the shot.
    Page page{QStringLiteral("menus"), pageWindow(QStringLiteral("menus"), width), {}};
    QWidget* window = appView(page);
    CaptionGrid grid(window, 2);

    OptionsMenuInputs menu;
    menu.options = sortOptions();
    // The chosen and the highlighted option differ, so both looks can be told apart in one
    // picture.
    menu.value = QVariant("price");
    menu.highlighted = QVariant("oldest");
    grid.add("Options menu (sort pill style)", new OptionsMenuStandard(menu, window));

    OptionsMenuInputs company = menu;
    company.style = StandardMenuStyle::companyType();
    company.options = {{QVariant(1), QStringLiteral("Service center"), true, {}},
                       {QVariant(2), QStringLiteral("Fabricator"), true, {}},
                       {QVariant(3), QStringLiteral("Original equipment manufacturer"), true, {}}};
    company.value = QVariant(2);
    // Needed because the inputs were copied from the sort menu: its highlighted value is not among
    // the company options.
    company.highlighted.reset();
    company.width = 260;
    grid.add("Options menu (company type)", new OptionsMenuStandard(company, window));

    StateSelectionMenuInputs single;
    single.states = usStateCodes();
    single.value = QStringLiteral("PA");
    single.hintText = QStringLiteral("STATE");
    grid.add("State menu, single", new StateSelectionMenu(single, window));

    // Starts from the single-choice inputs and keeps their hint; the mode, the list and the value
    // are replaced.
    StateSelectionMenuInputs multi = single;
    multi.mode = StateSelectionMode::Multi;
    multi.states = {"OH", "PA", "IN", "MI", "IL", "WV", "KY"};
    multi.value = QStringLiteral("OH");
    grid.add("State menu, multi, short list", new StateSelectionMenu(multi, window));

    grid.add("Order-header state grid", new CreatePoStatePickerGrid({QStringLiteral("TX"), {}, std::nullopt}, window));

    SortPillInputs sort;
    sort.label = QStringLiteral("Newest first"); // hosts pass the current choice's label
    sort.semanticLabel = QStringLiteral("Sort");
    sort.value = QVariant("newest");
    sort.options = {{QVariant("newest"), QStringLiteral("Newest first")},
                    {QVariant("oldest"), QStringLiteral("Oldest first")},
                    {QVariant("price"), QStringLiteral("Price: low to high")}};
    sort.onChanged = [](const QVariant&) {};
    auto* pill = new SortPillDropdown(sort, window);
    grid.add("Sort pill (open)", pill);
    grid.finish();

    page.shots.push_back({QString(),
                          [window, pill] {
                              // The window is activated and given time to settle first, so that
                              // the change of activation is over before the click opens the menu.
                              window->activateWindow();
                              settle(150);
                              click(pill, pill->rect().center());
                              settle(300);
                          },
                          {},
                          {}});
    return page;
}

// Live overlays of the inputs: the address state menu near the window's
// bottom edge, the suggestion panel, the calendar near the right edge.
Page overlaysPage(int width)
{
    Page page{QStringLiteral("overlays"), pageWindow(QStringLiteral("overlays"), width), {}};
    QWidget* window = appView(page);
    // A plain layout instead of a CaptionGrid, because the inputs have to sit at the top, at the
    // bottom and at the right edge.
    auto* col = new QVBoxLayout(window);
    col->setContentsMargins(40, 40, 40, 40);

    AddressInputInputs top;
    top.stateCodes = usStateCodes();
    top.label = QStringLiteral("Ship to");
    top.savedAddresses = savedAddresses();
    auto* suggest = new AddressInput(top, window);
    col->addWidget(caption("Address, saved-address suggestions", window));
    col->addWidget(suggest, 0, Qt::AlignLeft);
    col->addSpacing(40);

    AddressInputInputs mid;
    mid.stateCodes = usStateCodes();
    mid.label = QStringLiteral("Mill address");
    mid.value = sampleAddress();
    auto* midState = new AddressInput(mid, window);
    col->addWidget(caption("Address, state menu", window));
    col->addWidget(midState, 0, Qt::AlignLeft);

    // Takes the spare height, which pushes the row below to the bottom edge.
    col->addStretch(1);
    auto* bottomRow = new QHBoxLayout;
    auto* leftCol = new QVBoxLayout;
    AddressInputInputs low;
    low.stateCodes = usStateCodes();
    low.label = QStringLiteral("Bill to");
    low.value = sampleAddress();
    auto* state = new AddressInput(low, window);
    leftCol->addWidget(caption("Address near the bottom, state menu", window));
    leftCol->addWidget(state);
    bottomRow->addLayout(leftCol);
    // Takes the spare width, which pushes the date field to the right edge, where its calendar has
    // little room.
    bottomRow->addStretch(1);
    auto* rightCol = new QVBoxLayout;
    ExpirationDateFieldInputs date;
    date.value = QStringLiteral("05/10/2027");
    auto* exp = new ExpirationDateField(date, window);
    rightCol->addWidget(caption("Expiration date at the right edge", window));
    rightCol->addWidget(exp);
    bottomRow->addLayout(rightCol);
    col->addLayout(bottomRow);

    // The first of four shots on one window, and the only one that activates it; the later ones
    // rely on that.
    page.shots.push_back({QStringLiteral("-suggest"),
                          [window, suggest] {
                              window->activateWindow();
                              settle(150);
                              // The saved addresses were given to this input alone; clicking its
                              // first line opens the suggestion panel.
                              click(suggest, suggest->previewCellRect(AddressInputField::Line1).center());
                              settle(300);
                          },
                          {},
                          {}});
    page.shots.push_back({QStringLiteral("-state"),
                          [window, state] {
                              // A click in the middle of the page dismisses the overlay left by
                              // the shot before, as these shots have no closing step. The wait
                              // after it lets the overlay go before the next click.
                              clickInWindow(window, QPoint(window->width() / 2, window->height() / 2));
                              settle(150);
                              click(state, state->previewCellRect(AddressInputField::State).center());
                              settle(300);
                          },
                          {},
                          {}});
    page.shots.push_back({QStringLiteral("-state-mid"),
                          [window, midState] {
                              // Closes the menu of the bottom input first. The same menu is then
                              // opened from an input higher up, with more room below it.
                              clickInWindow(window, QPoint(window->width() / 2, window->height() / 2));
                              settle(150);
                              click(midState, midState->previewCellRect(AddressInputField::State).center());
                              settle(300);
                          },
                          {},
                          {}});
    page.shots.push_back({QStringLiteral("-calendar"),
                          [window, exp] {
                              clickInWindow(window, QPoint(window->width() / 2, window->height() / 2));
                              settle(150);
                              // The rectangle is asked from the field at run time, so the click
                              // still meets the button when the scale or the layout changes.
                              click(exp, exp->calendarButtonRect().center());
                              settle(300);
                          },
                          {},
                          {}});
    return page;
}

// ---------------------------------------------------------------- form

// A form as a screen lays one out inside the app's view: the address input's
// state menu, the calendar and the app dialog, each opened over it.
Page formPage(int width)
{
    // The widgets sit at the top left, with stretches to the right and below, so the rest of the
    // view stays empty for overlays and for the closing click.
    Page page{QStringLiteral("form"), pageWindow(QStringLiteral("form"), width), {}};
    QWidget* window = appView(page);
    auto* col = new QVBoxLayout(window);
    col->setContentsMargins(60, 60, 60, 60);
    col->setSpacing(12);
    auto* rowLayout = new QHBoxLayout;
    rowLayout->setSpacing(40);

    auto* left = new QVBoxLayout;
    AddressInputInputs address;
    address.stateCodes = usStateCodes();
    address.label = QStringLiteral("Company address");
    address.value = sampleAddress();
    auto* input = new AddressInput(address, window);
    left->addWidget(caption("Company address", window));
    left->addWidget(input, 0, Qt::AlignLeft);
    left->addStretch(1);
    rowLayout->addLayout(left);

    auto* right = new QVBoxLayout;
    ExpirationDateFieldInputs date;
    date.value = QStringLiteral("05/10/2027");
    auto* exp = new ExpirationDateField(date, window);
    right->addWidget(caption("Resale certificate expires", window));
    right->addWidget(exp);
    right->addStretch(1);
    rowLayout->addLayout(right);
    rowLayout->addStretch(1);
    col->addLayout(rowLayout);
    col->addStretch(1);

    // Closes an open overlay by clicking 20 pixels in from the bottom right corner: in a view of
    // 1200 by 1000 that is (1180, 980), clear of the form. It is the closing step of the state and
    // calendar shots, so the next shot starts without an overlay.
    auto closeAll = [window] {
        clickInWindow(window, QPoint(window->width() - 20, window->height() - 20));
        settle(150);
    };
    page.shots.push_back({QStringLiteral("-state"),
                          [window, input] {
                              window->activateWindow();
                              clickInWindow(window, QPoint(window->width() / 2, window->height() / 2));
                              settle(150);
                              // The usual case: the input still shows its preview, and the State
                              // cell in it opens the menu.
                              click(input, input->previewCellRect(AddressInputField::State).center());
                              settle(300);
                              // Activating the window may have focused the input (it opens on Address 1):
                              // then the tap landed on the expanded card; tap the State field itself.
                              if (!input->stateMenuOpen())
                                  click(input->stateField(), input->stateField()->rect().center());
                              // This second wait matters when the menu had to be opened through
                              // the field itself; otherwise it only adds time.
                              settle(300);
                          },
                          {},
                          closeAll});
    // Needs no activation or click first, because the state shot before it has activated the
    // window and closed its menu.
    page.shots.push_back({QStringLiteral("-calendar"),
                          [exp] {
                              click(exp, exp->calendarButtonRect().center());
                              settle(300);
                          },
                          {},
                          closeAll});
    // As on the base page, filled by the setup step and shared with the steps that grab and
    // dismiss the dialog.
    auto dialog = std::make_shared<QPointer<AppDialogView>>();
    page.shots.push_back({QStringLiteral("-dialog"),
                          [dialog, exp] {
                              // Opened from a widget of the page, as screens do.
                              *dialog = new AppDialogView(
                                  exp,
                                  AppDialogContent{std::nullopt,
                                                   QStringLiteral("The certificate was saved."),
                                                   AppDialogStatus::success,
                                                   {QStringLiteral("Ok")},
                                                   std::nullopt},
                                  Scheduler::system());
                              (*dialog)->open();
                              settle(300);
                          },
                          [dialog]() -> QWidget* { return dialog->data(); },
                          [dialog] {
                              // Guards against a dialog that has already been deleted, when the
                              // QPointer reads null.
                              if (*dialog)
                                  (*dialog)->dismiss();
                          }});
    return page;
}

// ---------------------------------------------------------------- dialogs

Page dialogsPage(int width)
{
    // Two columns side by side: the sign-in card with the version label, and the change-password
    // surface. Both are built into the page as plain widgets, so no dialog has to be opened for
    // the shot.
    Page page{QStringLiteral("dialogs"), pageWindow(QStringLiteral("dialogs"), width), {}};
    QWidget* window = appView(page);
    auto* lay = new QHBoxLayout(window);
    lay->setContentsMargins(40, 40, 40, 40);
    lay->setSpacing(40);

    // Sign-in style card with the version label under it.
    auto* authCol = new QVBoxLayout;
    // Made without a parent and passed to the card below, together with the layout and widgets
    // inside it.
    auto* cardBody = new QWidget;
    auto* cardLay = new QVBoxLayout(cardBody);
    cardLay->setContentsMargins(40, 40, 40, 40);
    auto* title = new QLabel(QStringLiteral("Welcome back"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 600; color: white;"));
    cardLay->addWidget(title);
    auto* ctrl = new TextController(window);
    auto* focus = new FocusHandle(window);
    FormInputField::Options email;
    email.hint = QStringLiteral("E-mail");
    cardLay->addWidget(new FormInputField(ctrl, focus, email, cardBody));
    cardLay->addStretch(1);
    authCol->addWidget(caption("Auth surface card + version label", window));
    authCol->addWidget(new AuthSurfaceCard(cardBody, 560, 300, window));
    static ProviderContainer container; // outlives every page
    // The text is put into the provider before the label widget is made from the same container,
    // so the label finds it there from the start.
    container.read(appVersionLabelProvider).setLabel(appVersionLabel("3.2.0", "412", 7));
    authCol->addWidget(new AppVersionLabel(container, window), 0, Qt::AlignHCenter);
    authCol->addStretch(1);
    lay->addLayout(authCol);

    // Change-password dialog surface around the form.
    auto* pwCol = new QVBoxLayout;
    ChangePasswordFormInputs in;
    in.showCurrentPasswordField = true;
    in.showForgotPasswordLink = true;
    in.onForgotPassword = [] {};
    // Given directly as an input, so the form shows a rejected password without a submit.
    in.currentPasswordError = QStringLiteral("The current password is not correct");
    in.submitLabel = QStringLiteral("Save password");
    in.onSubmit = [](const QString&, const QString&, const QString&) {};
    // The owner's column: a title row beside the close cross, then the form.
    auto* pwContent = new QWidget;
    auto* pwLay = new QVBoxLayout(pwContent);
    // The content brings only a bottom margin of its own; the space on the other sides is left to
    // the surface around it.
    pwLay->setContentsMargins(0, 0, 0, 24);
    auto* pwTitle = new QLabel(QStringLiteral("Change password"));
    pwTitle->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; color: white;"));
    pwLay->addWidget(pwTitle);
    pwLay->addSpacing(16);
    pwLay->addWidget(new ChangePasswordForm(in));
    pwCol->addWidget(caption("Change-password dialog surface", window));
    pwCol->addWidget(new ChangePasswordDialogSurface(pwContent, [] {}, window));
    pwCol->addStretch(1);
    lay->addLayout(pwCol);
    lay->addStretch(1);

    // Nothing has to be opened, so activating the window and a single wait are enough.
    page.shots.push_back({QString(), [window] { window->activateWindow(); settle(300); }, {}, {}});
    return page;
}

Page popupPage(int width)
{
    // The page itself holds only large text and a pill, something recognisable for the popup to
    // blur. The popup is created in the shot.
    Page page{QStringLiteral("popup"), pageWindow(QStringLiteral("popup"), width), {}};
    QWidget* window = appView(page);
    auto* lay = new QVBoxLayout(window);
    lay->setContentsMargins(40, 40, 40, 40);
    auto* behind = new QLabel(QStringLiteral("The page behind the update popup, frosted."));
    behind->setStyleSheet(QStringLiteral("font-size: 28px; color: white;"));
    lay->addWidget(behind);
    lay->addWidget(new SortPillDropdown({QVariant(1), QStringLiteral("Newest first"), QStringLiteral("Sort"), {{QVariant(1), "Newest first"}}, {}},
                                        window),
                   0, Qt::AlignLeft);
    lay->addStretch(1);

    // Built once with the page and handed to the popup in the setup step, so that step fits a
    // single run per page.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* t = new QLabel(QStringLiteral("A new version is available"));
    // The scale is looked up from the view, because the body has no parent yet and so no way up to
    // it. The result is used without a null test; pageWindow has attached a scale to every view.
    t->setFont(UiScale::find(window)->font(updateStylePopupTitleStyle()));
    t->setWordWrap(true);
    auto* s = new QLabel(QStringLiteral("Version 3.3.0 brings faster search and mill certificates. Restart to update."));
    s->setFont(UiScale::find(window)->font(updateStylePopupSubtitleStyle()));
    s->setWordWrap(true);
    col->addWidget(t);
    col->addWidget(s);
    col->addSpacing(12);
    col->addWidget(new UpdateStylePopupButton({QStringLiteral("Restart now"), [] {}, appTokens().accent, Qt::white, {}}));
    col->addWidget(new UpdateStylePopupButton(
        {QStringLiteral("Later"), [] {}, QColor(0xFF303136), QColor(0xFF9B9EAC), QColor(Qt::white)}));

    page.shots.push_back({QString(),
                          [window, body] {
                              window->activateWindow();
                              // Gives the page time to show and paint before the popup is put over
                              // it.
                              settle(100);
                              auto* popup = new UpdateStylePopup(window, body, [] {});
                              popup->show();
                              settle(300);
                          },
                          {},
                          {}});
    return page;
}

// ---------------------------------------------------------------- displays

Page displaysPage(int width)
{
    Page page{QStringLiteral("displays"), pageWindow(QStringLiteral("displays"), width), {}};
    QWidget* window = appView(page);
    CaptionGrid grid(window, 2);

    TextStyle priceStyle;
    priceStyle.pixelSize = 32;
    priceStyle.weight = 600;
    // Kept in a variable because the shot changes its text later. The price beside it starts with
    // the same text and stays as it is, for comparison.
    auto* odo = new OdometerPrice(QStringLiteral("1,240.50"), priceStyle, window);
    grid.add("Odometer price: still / rolling", row(window, {new OdometerPrice(QStringLiteral("1,240.50"), priceStyle, window), odo}, 40));

    // The three parts are a large amount, a unit price below one, and a unit price that is absent,
    // passed as nullopt.
    auto* money = new QLabel(formatCompareMoney(1234567.5) + QStringLiteral("   ") +
                                 formatCompareUnitPrice(0.41235, QStringLiteral("lb"), {QStringLiteral("lb")}) +
                                 QStringLiteral("   ") + formatCompareUnitPrice(std::nullopt, QStringLiteral("cwt"), {}),
                             window);
    grid.add("Compare money / unit price", money);

    grid.add("Restocking-fee note", new CanceledLineRestockingFeeNote(125.0, QStringLiteral("Nov 4, 2026"), window));
    grid.add("USA badge", new UsaMadeBadge(window));

    // The owner brings the icon: two offset sheets.
    QPixmap sheets(40, 40);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    sheets.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon is made; a pixmap should not be used
        // elsewhere while a painter is still active on it.
        QPainter p(&sheets);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3));
        p.drawRoundedRect(QRectF(4, 10, 22, 26), 4, 4);
        // The same size as the first sheet, shifted 10 to the right and 6 up, so that both
        // outlines can be seen.
        p.drawRoundedRect(QRectF(14, 4, 22, 26), 4, 4);
    }
    const QIcon copyIcon(sheets);
    // The two buttons have equal inputs. This one is copied from in the shot, while the other
    // stays idle next to it.
    auto* copied = new CopyTextButton({[] { return QStringLiteral("PO-20931"); }, copyIcon, QColor::fromRgba(0xFF9B9EAC),
                                       QColor::fromRgba(0xFF32FF6C), 20, QStringLiteral("Copy"),
                                       [](const QString&) {}, nullptr},
                                      window);
    auto* copy = new CopyTextButton({[] { return QStringLiteral("PO-20931"); }, copyIcon, QColor::fromRgba(0xFF9B9EAC),
                                     QColor::fromRgba(0xFF32FF6C), 20, QStringLiteral("Copy"),
                                     [](const QString&) {}, nullptr},
                                    window);
    grid.add("Copy button, idle / copied", row(window, {copy, copied}));

    auto* submit = RestockingDialogButton::submit([] {}, window);
    // The empty callback gives the off variant of the submit button.
    auto* submitOff = RestockingDialogButton::submit({}, window);
    auto* skip = RestockingDialogButton::skip([] {}, window);
    grid.add("Restocking buttons: submit, off, skip", row(window, {submit, submitOff, skip}));

    // These painters are free functions without a widget, so each gets a PaintBox. They differ in
    // what they take: the trash icon wants a size, the back icon and the chevrons a rectangle, and
    // the split rim only the painter.
    grid.add("Painters: trash, back, chevrons, split rim",
             row(window,
                 {new PaintBox(QSize(24, 24), [](QPainter& p, const QRect& r) { paintTrashIcon(p, r.size()); }),
                  new PaintBox(QSize(24, 24), [](QPainter& p, const QRect& r) { paintMobileBackIcon(p, r); }),
                  new PaintBox(QSize(24, 24), [](QPainter& p, const QRect& r) { paintSearchCategoryChevron(p, r); }),
                  new PaintBox(QSize(24, 24), [](QPainter& p, const QRect& r) { paintUnitDropdownChevron(p, r); }),
                  new PaintBox(QSize(64, 64), [](QPainter& p, const QRect&) { paintSplitHandleRim(p); })}));

    grid.add("Header top light, auth glow",
             row(window, {new PaintBox(QSize(300, 40),
                                       [](QPainter& p, const QRect& r) {
                                           // A dark ground is laid first, as the light is painted
                                           // over it and would otherwise fall on the page's own
                                           // background.
                                           p.fillRect(r, QColor(0xFF1B1C20));
                                           paintHeaderTopLight(p, QPointF(0, 0));
                                       }),
                          new PaintBox(QSize(200, 80), [](QPainter& p, const QRect& r) {
                              // Leaves 30 pixels at the sides and 20 above and below: in the 200
                              // by 80 box the ellipse is 140 by 40, and its soft edge has room to
                              // fade inside the box.
                              paintAuthGlowEllipse(p, QRectF(r).adjusted(30, 20, -30, -20), 12, 0.6);
                          })}));

    auto* footer = new FooterBand(12, window);
    footer->setFixedSize(360, 56);
    grid.add("Footer band", footer);

    grid.add("Blank field row", new BlankFieldRow(window));
    grid.add("Terms title", new TermsScreenTitle(window));
    grid.add("Spinners", row(window, {new CircularSpinner(16, 2, appTokens().accent, window),
                                      new CircularSpinner(32, 3, Qt::white, window)}));
    grid.finish();

    page.shots.push_back({QString(),
                          [window, odo, copied] {
                              window->activateWindow();
                              settle(100);
                              settle(1100); // the rolls in from 0 have ended
                              // Both changes are made just before the final wait, so the copied
                              // state and the moving digits appear in the same picture. If the
                              // odometer's text were changed earlier, its roll could be over by
                              // then.
                              copied->copy();
                              odo->setText(QStringLiteral("1,387.25"));
                              settle(300); // mid-roll
                          },
                          {},
                          {}});
    return page;
}

} // namespace

// Installs the grid layout on the given widget, which must not have a layout yet and which then
// owns it.
CaptionGrid::CaptionGrid(QWidget* window, int columns)
    : m_window(window), m_grid(new QGridLayout(window)), m_columns(columns)
{
    m_grid->setContentsMargins(40, 40, 40, 40);
    m_grid->setHorizontalSpacing(32);
    m_grid->setVerticalSpacing(18);
}

// Fills the grid row by row, in the order of the calls; each cell stacks the caption above its
// widget.
void CaptionGrid::add(const QString& text, QWidget* widget)
{
    // The running index gives the place: with 2 columns, index 5 is row 2, column 1, both counted
    // from 0.
    const int r = m_index / m_columns;
    const int c = m_index % m_columns;
    auto* cell = new QVBoxLayout;
    cell->setSpacing(6);
    cell->addWidget(caption(text, m_window));
    // The alignment lets a widget keep its own size; without it the layout would stretch it to the
    // width of the column.
    cell->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
    // When a neighbour in the same row is taller, the extra height goes below the widget and the
    // captions stay level.
    cell->addStretch(1);
    m_grid->addLayout(cell, r, c);
    ++m_index;
}

// Gives the spare space to an empty row and column after the last cells, so the content stays at
// the top left. Cells added later could land in the stretched row, so this call comes last.
void CaptionGrid::finish()
{
    // Rounds up: 5 cells in 2 columns take (5 + 1) / 2 = 3 rows, numbered 0 to 2, which makes row
    // 3 the first empty one. With no cells the result is 0.
    const int rows = (m_index + m_columns - 1) / m_columns;
    m_grid->setRowStretch(rows, 1);
    m_grid->setColumnStretch(m_columns, 1);
}

const std::vector<std::pair<QString, PageBuilder>>& pages()
{
    // Made on the first call and kept until the program ends, so the returned reference stays
    // good. It holds functions only: no window exists until a caller runs a builder with a width.
    // Each name repeats the one its builder puts into the page, and a new page has to be added
    // here to be found.
    static const std::vector<std::pair<QString, PageBuilder>> all{
        {QStringLiteral("base"), basePage},       {QStringLiteral("inputs"), inputsPage},
        {QStringLiteral("menus"), menusPage},     {QStringLiteral("overlays"), overlaysPage},
        {QStringLiteral("dialogs"), dialogsPage}, {QStringLiteral("popup"), popupPage},
        {QStringLiteral("displays"), displaysPage}, {QStringLiteral("form"), formPage},
    };
    return all;
}

} // namespace ferrolyn::gallery
