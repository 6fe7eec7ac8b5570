#include "ui/QuadroBasePravel.h"

#include "platform/runtime/text.h"

#include <array>

using namespace platform;

// The table names the attributes it sets and leaves every other one at its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
constexpr TextView TimesNewRoman = u"Times New Roman";
constexpr TextView Arial = u"Arial";
constexpr TextView Elephant = u"Elephant";

constexpr Rgb Grigio{192, 192, 192};
constexpr Rgb GrigioChiaro{224, 224, 224};
constexpr Rgb GrigioTasto{180, 180, 180};
constexpr Rgb Nero{0, 0, 0};
constexpr Rgb Blu{0, 0, 255};
constexpr Rgb Rosso{192, 0, 0};

constexpr FontSpec CornicePiccola{.family = TimesNewRoman, .pointsTimes10000 = 15000};
constexpr FontSpec Contatti{.family = TimesNewRoman, .pointsTimes10000 = 112500, .weight = 700};
constexpr FontSpec ContattiCorsivo{
    .family = TimesNewRoman, .pointsTimes10000 = 127500, .weight = 700, .italic = true};
constexpr FontSpec Motto{
    .family = TimesNewRoman, .pointsTimes10000 = 127500, .weight = 700, .italic = true};
constexpr FontSpec MottoIniziale{
    .family = TimesNewRoman, .pointsTimes10000 = 180000, .weight = 700, .italic = true};
constexpr FontSpec MottoApertura{
    .family = TimesNewRoman, .pointsTimes10000 = 150000, .weight = 700, .italic = true};
constexpr FontSpec Titolo{.family = TimesNewRoman, .pointsTimes10000 = 180000, .weight = 700};
constexpr FontSpec Sottotitolo{
    .family = TimesNewRoman, .pointsTimes10000 = 195000, .weight = 700, .italic = true};
constexpr FontSpec Tasto{.family = Arial, .pointsTimes10000 = 127500, .weight = 700};
constexpr FontSpec Marchio{
    .family = Elephant, .pointsTimes10000 = 360000, .weight = 700, .italic = true};

// The motto as it is read: the lead-in and the three lines, each initial put back in its line.
constexpr TextView MottoParlato = u"Gruppo per lo sviluppo di Know-how e tecnologia, "
                                  u"Organizzazione e metodo, Valore e qualità del servizio";
// The labels the motto is drawn in, in the order it is read.
constexpr std::array<std::u16string_view, 8> MottoDisegnato{
    u"Label10", u"Label2", u"Label4", u"Label5", u"Label8", u"Label6", u"Label9", u"Label7"};

constexpr TextView Frame1 = u"Frame1";
constexpr TextView Frame2 = u"Frame2";

// Levels of the headings: the banner, the program's title, then the two parts of the window.
// Stored order: each frame is followed by its children. Left out: a label's kind, the window as
// container, no index, no caption, no border, left alignment, no picture and, for a label, no
// background (it is transparent). Rectangles: left, top, width, height in twips.
// clang-format off
constexpr auto Controlli = std::to_array<ControlDescription>({
    {.name = Frame1, .kind = ControlKind::Frame, .rect = {7620, 870, 3360, 1740},
     .font = CornicePiccola, .background = Grigio, .tabIndex = 6,
     .spoken = {AccessibleRole::Grouping, u"Assistenza", 5, 0, u"Label14"}},
    {.name = u"Label11", .container = Frame1, .rect = {90, 675, 960, 240}, .caption = u"E-MAIL:",
     .font = Contatti, .textColour = Nero, .alignment = Alignment::Right, .tabIndex = 11,
     .spoken = {AccessibleRole::Text, {}, 7}},
    {.name = u"Label12", .container = Frame1, .rect = {90, 1200, 960, 240}, .caption = u"TEL:",
     .font = Contatti, .textColour = Nero, .alignment = Alignment::Right, .tabIndex = 10,
     .spoken = {AccessibleRole::Text, u"Telefono:", 9}},
    {.name = u"Label14", .container = Frame1, .rect = {60, 75, 3225, 315},
     .caption = u"A S S I S T E N Z A", .font = Contatti, .background = Grigio, .textColour = Nero,
     .alignment = Alignment::Centre, .singleBorder = true, .tabIndex = 9,
     .spoken = {AccessibleRole::Heading, u"Assistenza", 6, 3}},
    {.name = u"Label15", .container = Frame1, .rect = {1095, 660, 2460, 375},
     .caption = u" supporto@kov.it", .font = ContattiCorsivo, .textColour = Nero, .tabIndex = 8,
     .spoken = {AccessibleRole::Text, {}, 8, 0, u"Label11"}},
    {.name = u"Label16", .container = Frame1, .rect = {1095, 1185, 2460, 300},
     .caption = u" +39 0521 948 300", .font = ContattiCorsivo, .textColour = Nero, .tabIndex = 7,
     .spoken = {AccessibleRole::Text, {}, 10, 0, u"Label12"}},

    {.name = u"TastoChiudi", .kind = ControlKind::Button, .rect = {4746, 6975, 1488, 912},
     .caption = u"E S C I", .font = Tasto, .background = GrigioTasto,
     .alignment = Alignment::Centre, .tabIndex = 1, .picture = ImageId::ButtonIcon,
     .spoken = {AccessibleRole::PushButton, u"Esci", 13}},

    {.name = Frame2, .kind = ControlKind::Frame, .rect = {45, 870, 7590, 1740},
     .font = CornicePiccola, .background = Grigio, .tabIndex = 12,
     .spoken = {AccessibleRole::Grouping, {}, 2}},
    {.name = u"LogoKOVG", .kind = ControlKind::Picture, .container = Frame2,
     .rect = {105, 120, 3420, 1500}, .singleBorder = true, .picture = ImageId::Logo,
     .spoken = {AccessibleRole::Image, u"Logo del KOV Group", 3}},
    {.name = u"Label10", .container = Frame2, .rect = {3735, 255, 1140, 405}, .caption = u"Gruppo",
     .font = MottoApertura, .textColour = Nero, .tabIndex = 20,
     .spoken = {.role = AccessibleRole::Text,
                .name = MottoParlato,
                .readingPlace = 4,
                .drawnBy = MottoDisegnato}},
    {.name = u"Label9", .container = Frame2, .rect = {3645, 1140, 465, 435}, .caption = u"V",
     .font = MottoIniziale, .textColour = Nero, .alignment = Alignment::Centre, .tabIndex = 19},
    {.name = u"Label8", .container = Frame2, .rect = {3660, 840, 465, 435}, .caption = u"O",
     .font = MottoIniziale, .textColour = Nero, .alignment = Alignment::Centre, .tabIndex = 18},
    {.name = u"Label7", .container = Frame2, .rect = {4095, 1245, 4080, 315},
     .caption = u"alore e qualita' del servizio", .font = Motto, .textColour = Nero,
     .tabIndex = 17},
    {.name = u"Label6", .container = Frame2, .rect = {4095, 945, 4080, 315},
     .caption = u"rganizzazione e metodo", .font = Motto, .textColour = Nero, .tabIndex = 16},
    {.name = u"Label5", .container = Frame2, .rect = {4125, 645, 4080, 315},
     .caption = u"now-how e tecnologia", .font = Motto, .textColour = Nero, .tabIndex = 15},
    {.name = u"Label4", .container = Frame2, .rect = {3690, 540, 465, 435}, .caption = u"K",
     .font = MottoIniziale, .textColour = Nero, .alignment = Alignment::Centre, .tabIndex = 14},
    {.name = u"Label2", .container = Frame2, .rect = {4770, 285, 2685, 435},
     .caption = u" per lo sviluppo di ", .font = Motto, .textColour = Nero, .tabIndex = 13},

    {.name = u"ScrittaKOVGroup", .index = 101, .rect = {983, 15, 8970, 990},
     .caption = u"K O V   G R O U P", .font = Marchio, .textColour = Blu,
     .alignment = Alignment::Centre, .tabIndex = 21,
     .spoken = {AccessibleRole::Heading, u"KOV Group", 0, 1}},
    {.name = u"Label1", .rect = {1410, 3720, 8175, 420}, .caption = u"N O T E   G E N E R A L I",
     .font = Titolo, .background = GrigioChiaro, .textColour = Nero, .alignment = Alignment::Centre,
     .singleBorder = true, .tabIndex = 3,
     .spoken = {AccessibleRole::Heading, u"Note generali", 11, 3}},
    {.name = u"ScrittaNoteGenerali", .rect = {1410, 4140, 8175, 2370}, .font = Contatti,
     .background = GrigioChiaro, .textColour = Nero, .singleBorder = true, .tabIndex = 2,
     .spoken = {AccessibleRole::Text, {}, 12}},
    {.name = u"Label3", .rect = {1410, 3165, 8160, 570},
     .caption = u"Pravelon (Installatore Universale di Risorse)", .font = Sottotitolo,
     .textColour = Rosso, .alignment = Alignment::Centre, .tabIndex = 0,
     .spoken = {AccessibleRole::Heading, {}, 1, 2}},
    {.name = u"ScrittaKOVGroup", .index = 103, .rect = {1043, -15, 8970, 990},
     .caption = u"K O V   G R O U P", .font = Marchio, .textColour = Nero,
     .alignment = Alignment::Centre, .tabIndex = 5},
    {.name = u"ScrittaKOVGroup", .index = 102, .rect = {1118, 0, 8970, 990},
     .caption = u"K O V   G R O U P ", .font = Marchio, .textColour = Nero,
     .alignment = Alignment::Centre, .tabIndex = 4},
});
// clang-format on

static_assert(containersAreFrames(Controlli),
              "a control names a container that is not a frame earlier in the table");
static_assert(labelsAreShown(Controlli), "a control is labelled by one that is not in the tree");
} // namespace

const FormDescription QuadroBasePravel{
    .name = u"QuadroBasePravel",
    .caption = u"Pravelon (Installatore Universale)",
    .background = Grigio,
    .clientWidth = 11070,
    .clientHeight = 8175,
    .icon = ImageId::WindowIcon,
    .role = AccessibleRole::Dialog,
    .controls = Controlli,
    .onActivate = Form_Activate,
    .clickControl = u"TastoChiudi",
    .onClick = TastoChiudi_Click,
};
