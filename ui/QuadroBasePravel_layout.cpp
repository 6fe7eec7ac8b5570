#include "ui/QuadroBasePravel.h"

#include <array>

using namespace platform;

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

constexpr FontSpec CornicePiccola{TimesNewRoman, 15000, 400, false};
constexpr FontSpec Contatti{TimesNewRoman, 112500, 700, false};
constexpr FontSpec ContattiCorsivo{TimesNewRoman, 127500, 700, true};
constexpr FontSpec Motto{TimesNewRoman, 127500, 700, true};
constexpr FontSpec MottoIniziale{TimesNewRoman, 180000, 700, true};
constexpr FontSpec MottoApertura{TimesNewRoman, 150000, 700, true};
constexpr FontSpec Marchio{Elephant, 360000, 700, true};

constexpr int Frame1 = 0;
constexpr int Frame2 = 7;

constexpr ControlKind Cornice = ControlKind::Frame;
constexpr ControlKind Etichetta = ControlKind::Label;
constexpr std::optional<Rgb> Trasparente = std::nullopt;

// Stored order: each frame is followed by its children.
// clang-format off
constexpr std::array<ControlDescription, 23> Controlli = {{
    {u"Frame1", NoIndex, Cornice, NoContainer, {7620, 870, 3360, 1740}, u"", CornicePiccola, Grigio, std::nullopt, Alignment::Left, false, 6},
    {u"Label11", NoIndex, Etichetta, Frame1, {90, 675, 960, 240}, u"E-MAIL:", Contatti, Trasparente, Nero, Alignment::Right, false, 11},
    {u"Label12", NoIndex, Etichetta, Frame1, {90, 1200, 960, 240}, u"TEL:", Contatti, Trasparente, Nero, Alignment::Right, false, 10},
    {u"Label14", NoIndex, Etichetta, Frame1, {60, 75, 3225, 315}, u"A S S I S T E N Z A", Contatti, Grigio, Nero, Alignment::Centre, true, 9},
    {u"Label15", NoIndex, Etichetta, Frame1, {1095, 660, 2460, 375}, u" supporto@kov.it", ContattiCorsivo, Trasparente, Nero, Alignment::Left, false, 8},
    {u"Label16", NoIndex, Etichetta, Frame1, {1095, 1185, 2460, 300}, u" +39 0521 948 300", ContattiCorsivo, Trasparente, Nero, Alignment::Left, false, 7},
    {u"TastoChiudi", NoIndex, ControlKind::Button, NoContainer, {4746, 6975, 1488, 912}, u"E S C I", FontSpec{Arial, 127500, 700, false}, GrigioTasto, std::nullopt, Alignment::Centre, false, 1, ImageId::ButtonIcon},
    {u"Frame2", NoIndex, Cornice, NoContainer, {45, 870, 7590, 1740}, u"", CornicePiccola, Grigio, std::nullopt, Alignment::Left, false, 12},
    {u"LogoKOVG", NoIndex, ControlKind::Picture, Frame2, {105, 120, 3420, 1500}, u"", FontSpec{}, std::nullopt, std::nullopt, Alignment::Left, true, NoIndex, ImageId::Logo},
    {u"Label10", NoIndex, Etichetta, Frame2, {3735, 255, 1140, 405}, u"Gruppo", MottoApertura, Trasparente, Nero, Alignment::Left, false, 20},
    {u"Label9", NoIndex, Etichetta, Frame2, {3645, 1140, 465, 435}, u"V", MottoIniziale, Trasparente, Nero, Alignment::Centre, false, 19},
    {u"Label8", NoIndex, Etichetta, Frame2, {3660, 840, 465, 435}, u"O", MottoIniziale, Trasparente, Nero, Alignment::Centre, false, 18},
    {u"Label7", NoIndex, Etichetta, Frame2, {4095, 1245, 4080, 315}, u"alore e qualita' del servizio", Motto, Trasparente, Nero, Alignment::Left, false, 17},
    {u"Label6", NoIndex, Etichetta, Frame2, {4095, 945, 4080, 315}, u"rganizzazione e metodo", Motto, Trasparente, Nero, Alignment::Left, false, 16},
    {u"Label5", NoIndex, Etichetta, Frame2, {4125, 645, 4080, 315}, u"now-how e tecnologia", Motto, Trasparente, Nero, Alignment::Left, false, 15},
    {u"Label4", NoIndex, Etichetta, Frame2, {3690, 540, 465, 435}, u"K", MottoIniziale, Trasparente, Nero, Alignment::Centre, false, 14},
    {u"Label2", NoIndex, Etichetta, Frame2, {4770, 285, 2685, 435}, u" per lo sviluppo di ", Motto, Trasparente, Nero, Alignment::Left, false, 13},
    {u"ScrittaKOVGroup", 101, Etichetta, NoContainer, {983, 15, 8970, 990}, u"K O V   G R O U P", Marchio, Trasparente, Blu, Alignment::Centre, false, 21},
    {u"Label1", NoIndex, Etichetta, NoContainer, {1410, 3720, 8175, 420}, u"N O T E   G E N E R A L I", FontSpec{TimesNewRoman, 180000, 700, false}, GrigioChiaro, Nero, Alignment::Centre, true, 3},
    {u"ScrittaNoteGenerali", NoIndex, Etichetta, NoContainer, {1410, 4140, 8175, 2370}, u"", Contatti, GrigioChiaro, Nero, Alignment::Left, true, 2},
    {u"Label3", NoIndex, Etichetta, NoContainer, {1410, 3165, 8160, 570}, u"Pravelon (Installatore Universale di Risorse)", FontSpec{TimesNewRoman, 195000, 700, true}, Trasparente, Rosso, Alignment::Centre, false, 0},
    {u"ScrittaKOVGroup", 103, Etichetta, NoContainer, {1043, -15, 8970, 990}, u"K O V   G R O U P", Marchio, Trasparente, Nero, Alignment::Centre, false, 5},
    {u"ScrittaKOVGroup", 102, Etichetta, NoContainer, {1118, 0, 8970, 990}, u"K O V   G R O U P ", Marchio, Trasparente, Nero, Alignment::Centre, false, 4},
}};
// clang-format on

// The children name their frame by its place in the table.
static_assert(Controlli[Frame1].name == u"Frame1" && Controlli[Frame1].kind == ControlKind::Frame);
static_assert(Controlli[Frame2].name == u"Frame2" && Controlli[Frame2].kind == ControlKind::Frame);
} // namespace

const FormDescription QuadroBasePravel{
    u"QuadroBasePravel",
    u"Pravelon (Installatore Universale)",
    Grigio,
    11070,
    8175,
    ImageId::WindowIcon,
    Controlli,
    Form_Activate,
    u"TastoChiudi",
    TastoChiudi_Click,
};
