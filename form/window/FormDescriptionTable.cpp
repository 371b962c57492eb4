// The components of the application form, one a line, in component order:
//   kind name parent [flags] [key="value" ...]
// parent "-" is the form itself. Flags: oblig (Obligado), computed (Tag 10),
// hidden, disabled, upper (tcMayusculas), nofocus (ColorActivo False), right
// (a number: right-aligned), center (dates, their parts, years and codes: centred).
// Keys: max, nom (NombreCampo, or Nombre of a group / code block), si (ObligadoSi),
// foco (CompoFoco), group, text (initial text, caption, ImagenPDF), items ("a;b"),
// cols, head ("heading:width|..."), right / center (grid columns drawn so,
// "1;2"), codes (grid columns of codes, never broken across lines on paper), lines (the lines a memo shows at once), label (the words shown where NombreCampo is
// missing or does not say what the field holds), print (how the value reads on
// paper, "#" standing for it), yes / no (a group's "Sí" and "No"
// boxes), sec (section; "-" = top of the page), after (placed right after that
// component of its section). The line "indicators ScrollBox10" stands for the
// indicator edits ind<n><year> and acumind<n><year> (Indicators.h).
//   section id scroll text="title"   a titled section of a page, in page order;
//                                    the lines below it belong to it
//   use id                           the lines below belong to that section
#include "form/window/FormDescription.h"

// A namespace-scope const object has internal linkage in C++, so this extern is what lets
// FormDescription.cpp see the definition below.
extern const char* const kTablaFormulario;
const char* const kTablaFormulario = R"TABLE(
pagecontrol AdvPageControl1 -
codpuntos CodPuntos1 - nom="cod1" text="im0"
codpuntos CodPuntos2 - nom="cod2" text="im1"
codpuntos CodPuntos3 - nom="cod3" text="im2"
codpuntos CodPuntos4 - nom="cod4" text="im3"
funcion estrategic -
funcion estructural -
button Bteditar - hidden text="Editar"

page pagina1 AdvPageControl1 text=" Sol·licitud "
scroll sc1 pagina1
image IcodMELVA_S_1 sc1 hidden
section solicitant sc1 text="Dades del sol·licitant"
edit solnombre sc1 max=45 nom="nom del sol·licitant" computed disabled
edit soldni sc1 max=9 oblig nom="DNI del sol·licitant" upper
edit solemp sc1 max=80 oblig nom="nom de l'empresa"
edit solnif sc1 max=9 oblig nom="NIF de l'empresa" upper
section signatura sc1 text="Lloc i data de signatura"
edit solmunif sc1 max=43 oblig nom="municipi"
edit soldiaf sc1 center max=2 oblig nom="dia"
edit solmesf sc1 center max=8 oblig nom="mes" disabled foco="BitBtnMes" print="# de 2018"
edit C_150 sc1 max=50 nom="tipus empresa" hidden text="1"
edit codMELVA_S_1 sc1 center disabled sec=- label="Codi de la sol·licitud"
edit C_151 sc1 max=50 nom="tipus empresa" hidden
edit C_152 sc1 max=50 nom="tipus empresa" hidden
edit C_153 sc1 max=50 nom="tipus empresa" hidden
section sollicitud sc1 text="Dades de la sol·licitud"
list soltip sc1 oblig nom="tipus d'empresa" items="micro;petita;mitjana;gran"
edit solimport sc1 max=13 oblig nom="import sol·licitat" right
edit solproject sc1 max=80 nom="nom de la comunitat" disabled
edit solinvpre sc1 max=14 nom="cost previst" disabled right label="Cost subvencionable previst"
edit soltip_pdf sc1 max=80 nom="títol projecte" hidden
edit solproject_1 sc1 max=80 nom="nom de la comunitat" hidden disabled
edit dginiral_2 sc1 center max=10 nom="data d'inici del projecte" disabled
edit dgfinral_2 sc1 center max=10 nom="data d'acabament del projecte" disabled
section remuneracions sc1 text="Remuneracions"
edit observacions2 sc1 max=110 nom="observacions remuneracions"
edit importremuneracio sc1 max=15 oblig nom="import total de remuneracions brutes anuals" right
memo observacions1 sc1 max=600 nom="observacions vinculació amb d'altres empreses participants en el projecte" disabled sec=declaracions after=sol41
edit solanyof sc1 max=8 nom="any" hidden disabled foco="btnAny"
section declaracions sc1 text="Declaracions"
group Manifesta - oblig nom="ha rebut altres ajuts" yes="sol2" no="sol1"
check sol1 sc1 group="Manifesta"
check sol2 sc1 group="Manifesta"
group Manifesta_2 - nom="ha rebut ajuts mínimis" yes="sol4" no="sol3"
check sol3 sc1 hidden group="Manifesta_2"
check sol4 sc1 hidden group="Manifesta_2"
group GContractacio - oblig nom="está subjecte a la normativa sobre contractació pública" yes="sol9" no="sol10"
check sol9 sc1 group="GContractacio"
check sol10 sc1 group="GContractacio"
group GAutoritza - oblig nom="dóna autorització a VARDA per poder obtenir per interoperabilitat les dades disponibles al Catàleg de dades i documents electrònics?" yes="sol7" no="sol8"
check sol7 sc1 group="GAutoritza"
check sol8 sc1 group="GAutoritza"
group manifesta_2_1 - oblig nom="que disposa d'una plantilla igual o superior a 25 treballadors" yes="sol4_1" no="sol3_1"
check sol3_1 sc1 group="manifesta_2_1"
check sol4_1 sc1 group="manifesta_2_1"
group GAmbiental - oblig nom="está subjecte a la normativa sobre impacte ambiental" yes="sol11" no="sol12"
check sol11 sc1 group="GAmbiental"
check sol12 sc1 group="GAmbiental"
group GAntifrau - oblig nom="ha pres les mesures antifrau en l'execució de les operacions"
check sol13 sc1 group="GAntifrau"
group GDocuments - oblig nom="els documents relatius a la sol·licitud, execució i justificació del projecte romandran a les instal·lacions del beneficiari"
check sol5 sc1 group="GDocuments"
group GIgualtat - oblig nom="compleix amb l'obligació de respectar la igualtat de tracte i d'oportunitats a l'àmbit laboral, de no discriminació, d'accessibilitat per a persones discapacitades, i amb aquesta finalitat adoptar mesures adreçades a evitar qualsevol tipus de discriminació laboral"
check sol6 sc1 group="GIgualtat"
group data_dec - oblig nom="té previst dur a terme una actuació que requereix resolució d'exempció" yes="sol14" no="sol15"
check sol14 sc1 group="data_dec"
check sol15 sc1 group="data_dec"
group contaminacio - oblig nom="està subjecte a la normativa de control integrat de contaminació" yes="sol16" no="sol17"
check sol16 sc1 group="contaminacio"
check sol17 sc1 group="contaminacio"
group decimpamb - oblig nom="té previst dur a terme una actuació que requereix declaració d'impacte ambiental" yes="sol22" no="sol23"
check sol22 sc1 group="decimpamb"
check sol23 sc1 group="decimpamb"
group rednatura2000 - oblig nom="té afectació xarxa natura" yes="sol25" no="sol26"
check sol25 sc1 group="rednatura2000"
check sol26 sc1 group="rednatura2000"
group vincaltresempreses - oblig nom="existeix vinculació entre membres participants a la comunitat" yes="sol41" no="sol42"
check sol41 sc1 group="vincaltresempreses"
check sol42 sc1 group="vincaltresempreses"
group etic - oblig nom="s'adhereix al codi ètic"
check sol18 sc1 group="etic"
group GNosancionat - oblig nom="Que no ha estat sancionat" yes="solsancionat1" no="solsancionat2"
check solsancionat2 sc1 group="GNosancionat"
check solsancionat1 sc1 group="GNosancionat"
group Glopd - oblig nom="He llegit, entenc i accepto la següent Política de Privacitat"
check lopd sc1 group="Glopd"
button BitBtnMes sc1 text="V"
button bt_1_sol sc1 text="AJUDA" sec=-
button btnAny sc1 text="V"

page pagina2 AdvPageControl1 text=" Empresa / projecte "
scroll sc2 pagina2
section juridica sc2 text="Personalitat jurídica"
section empresa sc2 text="Dades de l'empresa"
section economia sc2 text="Dades econòmiques de l'empresa"
section capital sc2 text="Distribució del capital"
section projecte sc2 text="Projecte"
section centre sc2 text="Dades del centre"
section realitzacio sc2 text="Lloc de realització del projecte"
section replegal sc2 text="Representant legal"
section contacte sc2 text="Persona de contacte"
section tecnic sc2 text="Contacte tècnic"
use empresa
edit dadesnom sc2 max=80 disabled label="Nom de l'empresa"
edit dadesdirecc sc2 max=80 oblig nom="adreça de l'empresa"
edit dadescp sc2 max=5 oblig nom="codi postal de l'empresa"
edit dadesmunici sc2 max=43 oblig nom="municipi de l'empresa"
edit dadescomarca sc2 max=17 oblig nom="comarca de l'empresa"
edit dadessigla sc2 max=25 nom="sigla"
edit dadescorreo sc2 max=50 oblig nom="e-mail empresa"
edit dadestel sc2 max=9 oblig nom="telèfon de l'empresa"
edit dadesexertanc sc2 center max=4 oblig nom="darrer exercici tancat de l'empresa" sec=economia
edit dadesfac sc2 max=15 oblig nom="facturació de l'empresa" right sec=economia
edit dadesact sc2 max=15 oblig nom="valor actiu de l'empresa" right sec=economia
edit dadesplantilla sc2 max=10 oblig nom="plantilla de l'empresa" right sec=economia
edit dadesdni sc2 disabled label="NIF de l'empresa"
edit dadescnae sc2 oblig nom="CCAE de l'empresa" disabled foco="BitBtncnae"
edit dadesiae sc2 oblig nom="IAE de l'empresa" disabled foco="BitBtn1"
edit anyf sc2 center max=4 oblig nom="Any de fundació de l'empresa"
edit dadesact1 sc2 max=80 oblig nom="activitat de l'empresa"
edit codMELVA_S_2 sc2 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit dadesweb sc2 max=50 nom="adreça  web de l'empresa"
edit dadesporccapital sc2 max=6 nom="% capital públic" computed hidden disabled
edit entitat_jur sc2 max=50 oblig nom="Entitat jurídica" disabled foco="Bentitat_jur"
edit dadesexporta sc2 right max=10 nom="Exportació de l'empresa" hidden
list entitat_col sc2 nom="entitat que gestionarà la sol·Licitud" hidden items="Cambra de comerç;Associació empresarial;Gremi professional;Altres"
use projecte
edit ambit_sec sc2 max=50 oblig nom="Àmbit estratègic" computed disabled foco="Bambit_sec"
edit tecnologia sc2 max=50 nom="tecnologia" computed hidden disabled foco="Btecnologies"
edit CodiSIC sc2 max=50 nom="Codi SIC del projecte" hidden disabled
edit dginiral sc2 center max=10 oblig nom="data d'inici del projecte"
edit dgfinral sc2 center max=10 oblig nom="data d'acabament del projecte"
edit projdurada sc2 center max=10 nom="Durada (anys)" disabled
memo dadgmem sc2 max=4000 oblig nom="breu resum del projecte" lines=15
use centre
edit dadesnom_2 sc2 max=80 oblig nom="nom del centre" si="pj2"
edit dadessigla_1 sc2 max=25 nom="sigla del centre"
edit dadesdirecc_2 sc2 max=80 oblig nom="adreça del centre"
edit dadescp_1 sc2 max=5 oblig nom="codi postal del centre"
edit dadesmunici_1 sc2 max=43 oblig nom="municipi del centre"
edit dadescomarca_1 sc2 max=17 oblig nom="comarca del centre"
edit dadescnae_1 sc2 oblig nom="CCAE del centre" disabled foco="BitBtncnae2"
edit dadesact1_1 sc2 max=100 oblig nom="activitat del centre"
edit dadestel1_1 sc2 max=9 oblig nom="telèfon del centre"
edit dadesgdimensio sc2 max=50 oblig nom="dimensió territorial de l'empresa" disabled foco="Bdadesgdimensio" sec=empresa
use realitzacio
edit dadesgcp sc2 max=5 oblig nom="codi postal de realització del projecte"
edit dadesgcomarca sc2 max=17 oblig nom="comarca de realització del projecte"
edit dadesgmunicipi sc2 max=43 oblig nom="municipi de realització de projecte"
edit dadesgdirecc sc2 max=80 oblig nom="adreça de realització del projecte"
edit solproject_2 sc2 max=100 oblig nom="nom de la comunitat" sec=projecte
edit comunidad sc2 max=100 oblig nom="nombre de la comunidad" sec=projecte label="Nom de la comunitat en castellà"
use replegal
edit dadescarrec sc2 max=80 oblig nom="càrrec del representant legal"
edit dadescorreoreplegal sc2 max=50 oblig nom="e-mail representant legal"
edit dadesreplegalnom sc2 max=20 oblig nom="nom representant legal de l'empresa"
edit dadesreplegalcognom1 sc2 max=20 oblig nom="cognom 1 representant legal de l'empresa"
edit dadesreplegalcognom2 sc2 max=20 oblig nom="cognom 2 representant legal de l'empresa"
use contacte
edit dadespersocontnom sc2 max=20 oblig nom="nom persona de contacte de l'empresa"
edit dadespersocontcognom1 sc2 max=20 oblig nom="cognom 1 persona de contacte de l'empresa"
edit dadespersocontcognom2 sc2 max=20 oblig nom="cognom 2 persona de contacte de l'empresa"
use tecnic
edit dadesConTecnicnom sc2 max=20 oblig nom="nom contacte tècnic de l'empresa"
edit dadesConTecniccognom1 sc2 max=20 oblig nom="cognom 1 contacte tècnic de l'empresa"
edit dadesConTecniccognom2 sc2 max=20 oblig nom="cognom 2 contacte tècnic de l'empresa"
edit dadesreplegal sc2 max=100 nom="nom representant legal de l'empresa" hidden
edit dadespersocont sc2 max=100 nom="nom representant legal de l'empresa" hidden
edit dadesConTecnic sc2 max=100 nom="nom representant legal de l'empresa" hidden
edit dadesEmailTecnic sc2 max=50 oblig nom="e-mail contacte tècnic de l'empresa"
edit dadesfax sc2 max=9 nom="fax de l'empresa" hidden
edit dadestelfmobil sc2 max=9 oblig nom="telèfon mòbil" sec=empresa after=dadestel
edit dadesdespesard sc2 max=15 oblig nom="Despesa en R+D de l'empresa" right sec=economia
edit dadesfactinter sc2 max=15 oblig nom="facturació internacional de l'empresa" right sec=economia
group GAcreditat - nom="El 60% del volum de la seva exportació està concentrat en 1 mercat o en 2 clients?" yes="acreSi" no="acreNo"
check acreSi sc2 group="GAcreditat" sec=economia
check acreNo sc2 group="GAcreditat" sec=economia
group pers_juridica - oblig nom="disposa de personalitat jurídica i NIF propi" yes="pj1" no="pj2"
check pj1 sc2 group="pers_juridica" sec=juridica
check pj2 sc2 group="pers_juridica" sec=juridica
group GrupoEx1 - oblig nom="Ànim lucre" yes="lucre_si" no="lucre_no"
check lucre_si sc2 group="GrupoEx1" sec=empresa
check lucre_no sc2 group="GrupoEx1" sec=empresa
group ep - oblig nom="Empresa pública" yes="ep1" no="ep2"
check ep1 sc2 group="ep" sec=empresa
check ep2 sc2 group="ep" sec=empresa
group innovacio - oblig nom="L’empresa compta amb un departament propi d’innovació?" yes="innovacio_si" no="innovacio_no"
check innovacio_si sc2 group="innovacio" sec=empresa
check innovacio_no sc2 group="innovacio" sec=empresa
grid GridCapital sc2 cols=4 head="Nom de l'accionista:351|Plantilla:100|Facturació (€):175|% Participació:100" sec=capital right="1;2;3"
button btnCapitalAfegir sc2 sec=capital
button btnCapitalEliminar sc2 sec=capital
button btnCapitalEditar sc2 sec=capital
button BitBtncnae sc2 text="V"
button BitBtn1 sc2 text="V"
button BitBtn2 sc2 text="AJUDA" sec=empresa
button Bentitat_jur sc2 text="V"
button BitBtn7 sc2 text="AJUDA" sec=projecte
button Bambit_sec sc2 text="V"
button Btecnologies sc2 text="V"
button BitBtncnae2 sc2 text="V"
button Bdadesgdimensio sc2 text="V"
button btn1 sc2 text="AJUDA" sec=realitzacio

page pagina2b AdvPageControl1 text=" Pressupost i desglossament "
pagecontrol AdvPageControl2 pagina2b
page AdvTabSheet1 AdvPageControl2 text=" Pressupost i desglossaments "
scroll sc10 AdvTabSheet1
section resum sc10 text="Resum del pressupost"
section personal sc10 text="Desglossament del personal propi i contractat de l'entitat sol·licitant"
section colaboracions sc10 text="Desglossament de les despeses de subcontractació i col·laboracions externes de l'entitat sol·licitant"
use resum
edit codMELVA_S_6 sc10 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit prestotproj sc10 max=15 nom="Pressupost total del projecte" computed hidden right
edit Imp2 sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" sec=personal after=dpc label="Import total (€)"
edit t_pp sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" label="Personal propi i contractat (€)"
edit t_cs sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" label="Subcontractació i col·laboracions externes (€)"
edit t_ae sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" label="Lloguer d'espais (€)"
edit total_costsubv sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" label="Total cost subvencionable (€)"
edit Imp3 sc10 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" sec=colaboracions after=dcd2 label="Import total sense IVA (€)"
group Gofertes - oblig nom="es compromet a presentar les tres o més ofertes del diferents proveïdors"
check ofertes sc10 group="Gofertes" sec=colaboracions after=Imp3
grid dpc sc10 cols=7 head="Nom de la persona:222|Càrrec que ocupa a l'empresa:222|:0|:0|Hores dedicades:70|Cost / hora (€):70|Import (€):117|ID:0" sec=personal right="4;5;6" center="2;3"
grid dcd2 sc10 cols=7 head="Descripció despesa:390|:0|:0|:0|Hores dedicades:70|Import sense IVA (€):120|Import amb IVA (€):120|ID:0" sec=colaboracions right="4;5;6" center="2;3"
button BitBtn8 sc10 text="AJUDA" sec=resum
button BitBtn10 sc10 text="AJUDA" sec=personal
button btn2 sc10 text="AJUDA" sec=colaboracions

page AdvTabSheet2 AdvPageControl2 text=" Altres despeses "
scroll sc9 AdvTabSheet2
section lloguer sc9 text="Desglossament de les despeses en lloguer d'espais de l'entitat sol·licitant"
edit codMELVA_S_14 sc9 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit Imp_ae sc9 nom="import total de la taula de desglossament de despeses de col·laboracions externes de l'organisme intermedi sol·licitant (difusió)" computed disabled right text="0,00" after=dae label="Import total sense IVA (€)"
grid dae sc9 cols=4 head="Descripció despesa:467|:0|Import sense IVA (€):117|Import amb IVA (€):117|ID:0" right="2;3" center="1"

page AdvTabSheet3 AdvPageControl2 text=" Indicadors "
scroll ScrollBox10 AdvTabSheet3
section indicadors ScrollBox10 text="Indicadors"
edit codMELVA_S_18 ScrollBox10 center disabled nofocus sec=- label="Codi de la sol·licitud"
indicators ScrollBox10
section observacionsindicadors ScrollBox10 text="Observacions"
memo memris ScrollBox10 max=4000 nom="Observacions Indicadors QUIREL, dins de la taula d'indicadors" label="Observacions Indicadors QUIREL" lines=5
memo memfeder ScrollBox10 max=4000 nom="Observacions Indicadors de productivitat i financer FEDER, dins de la taula d'indicadors" label="Observacions Indicadors de productivitat i financer FEDER" lines=5
button BitBtn20 ScrollBox10 text="AJUDA" sec=indicadors

page AdvTabSheet4 AdvPageControl2 text=" Pla de finançament "
scroll ScrollBox1 AdvTabSheet4
section anys ScrollBox1 text="Despesa subvencionable per anys"
edit codMELVA_S_19 ScrollBox1 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit despesa2018 ScrollBox1 max=15 oblig nom="despesa subvencionable 2018" right
edit despesa2019 ScrollBox1 max=15 oblig nom="despesa subvencionable 2019" right
edit despesa2020 ScrollBox1 max=15 oblig nom="despesa subvencionable 2020" right
edit despesa2021 ScrollBox1 max=15 oblig nom="despesa subvencionable 2021" right
edit despesa2022 ScrollBox1 max=15 oblig nom="despesa subvencionable 2022" right
edit despesatotalanys ScrollBox1 max=15 nom="facturació internacional de l'empresa" disabled right text="0,00" label="Total despesa subvencionable per anys"
button BitBtn9 ScrollBox1 text="AJUDA"

page pagina3 AdvPageControl1 hidden text="Assistents"
scroll sc3 pagina3
section assistent sc3 text="Assistent principal"
section altresassistents sc3 text="Dades altres assistents"
use assistent
edit codMELVA_S_3 sc3 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit as1_nom sc3 max=78 nom="nom de l'assistent principal"
edit as1_carrec sc3 max=78 oblig nom="càrrec de l'assistent principal" disabled si="as1_nom"
group Gjornades - nom="A quina jornada col·lectiva assistirà?"
check as1_marq sc3 group="Gjornades" label="Màrqueting"
check as1_vendes sc3 group="Gjornades" label="Vendes"
check as1_oper sc3 group="Gjornades" label="Operacions"
check as1_org sc3 group="Gjornades" label="Organització i control gestió"
check as1_rev sc3 group="Gjornades" label="Revisió 360"
check as1_pre sc3 group="Gjornades" label="Presentació resultats"
grid as2 sc3 cols=8 head="Nom:682|Càrrec:0|Màrqueting:0|Vendes:0|Operacions:0|Organització i control gestió:0|Revisió 360:0|Presentació resultats:0" sec=altresassistents
button BitBtnas1 sc3 text="AJUDA"
button BitBtn6 sc3 text="AJUDA" sec=altresassistents

page pagina4 AdvPageControl1 hidden text="Assistents"
scroll sc4 pagina4
section assistents sc4 text="Assistents"
edit codMELVA_S_4 sc4 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit as3_nom sc4 max=78 nom="nom de l'assistent principal"
edit as3_carrec sc4 max=78 oblig nom="càrrec de l'assistent principal" disabled si="as3_nom"
edit as4_nom sc4 max=78 nom="nom del segon assistent"
edit as4_carrec sc4 max=78 oblig nom="càrrec del segon assistent" disabled si="as4_nom"
button BitBtn4 sc4 text="AJUDA"
button BitBtn5 sc4 text="AJUDA"

page pagina8 AdvPageControl1 text=" Projectes QUIREL "
scroll sc8 pagina8
section quirel sc8 text="Relació de projectes del pla d'actuacions de la comunitat QUIREL"
edit codMELVA_S_8 sc8 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit Imp_dp sc8 nom="import total de la taula de projectes del pla d'actuacions de la comunitat QUIREL" computed disabled right text="0,00" after=dp
grid dp sc8 cols=3 head="Núm.:50|Títol projecte:500|Cost subvencionable (€):151|ID:0" right="2"
button btnQuirel sc8 text="AJUDA"

page pagina5 AdvPageControl1 hidden text=" Decl.altres ajuts "
scroll sc5 pagina5
section mateixes sc5 text="Full adjunt de la declaració de les ajudes rebudes/sol·licitades per a les mateixes despeses"
edit codMELVA_S_5 sc5 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit mem2_5_11_4 sc5 disabled right text="0,00" after=mem2_5 label="Total cost previst"
edit mem2_5_11_6 sc5 disabled right text="0,00" after=mem2_5_11_4 label="Total cost subvencionable atorgat"
edit mem2_5_11_7 sc5 disabled right text="0,00" after=mem2_5_11_6 label="Total import subvenció atorgat"
edit mem2_5_11_8 sc5 disabled right text="0,00" after=mem2_5_11_7 label="Total cost crèdit atorgat"
edit mem2_5_11_9 sc5 disabled right text="0,00" after=mem2_5_11_8 label="Total import crèdit atorgat"
grid mem2_5 sc5 cols=11 head="Organisme atorgant:76|Núm Expedient:95|Títol projecte:109|Data sol·licitud:82|Cost previst:95|Data concessió:82|Cost subvencionable atorgat:95|Import subvenció atorgat:95|Cost crèdit atorgat:95|Import crèdit atorgat:95|Observacions:109" right="4;6;7;8;9" center="3;5" codes="1"
speed SpeedButton1 sc5 hidden
speed SpeedButton2 sc5 hidden
speed SpeedButton3 sc5 hidden
button BtnMateixes sc5 text="AJUDA"

page pagina6 AdvPageControl1 hidden text=" Ajuts Mínimis"
scroll sc6 pagina6
section minimis sc6 text="Full adjunt de la declaració d'ajuts en concepte de mínimis"
edit codMELVA_S_10 sc6 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit mem2_6_11_2 sc6 disabled right text="0,00" after=btnAction1 label="Total cost subvencionable sol·licitat/atorgat"
edit mem2_6_11_3 sc6 disabled right text="0,00" after=mem2_6_11_2 label="Total import ajut atorgat"
edit mem2_6_11_4 sc6 computed disabled right text="0,00" after=mem2_6_11_3 label="Total import crèdit atorgat"
edit mem2_6_11_5 sc6 computed disabled right text="0,00" after=mem2_6_11_4 label="Total subvenció bruta equivalent (SBE)"
grid mem2_6 sc6 cols=11 head="Núm Expedient:143|Títol projecte:201|Tipus ajut:0|Cost subvencionable sol·licitat/atorgat:105|Import ajut atorgat:105|Import crèdit atorgat:105|Subvenció Bruta Equivalent (SBE):105|Data sol·licitud:80|Data concessió:80|Organisme atorgant:130|Observacions:158" right="3;4;5;6" center="7;8"
button btnAction1 sc6
button btnAction2 sc6
button btnAction3 sc6
button btnBtnMinimis sc6 text="AJUDA"

page pagina6b AdvPageControl1 hidden text=" Assetjament sexual "
scroll sc6b pagina6b
section assetjament sc6b text="Full adjunt de la declaració dels mitjans adoptats per prevenir i detectar casos d'assetjament sexual i d'assetjament per raó de sexe"
edit codMELVA_S_11 sc6b center disabled nofocus sec=- label="Codi de la sol·licitud"
group mesures - nom="Mesures assetjament sexual"
check mesura1 sc6b group="mesures" label="Mesura 1"
check mesura2 sc6b group="mesures" label="Mesura 2"
check mesura3 sc6b group="mesures" label="Mesura 3"
check mesura4 sc6b group="mesures" label="Mesura 4"
check mesura5 sc6b group="mesures" label="Mesura 5"
check mesura6 sc6b group="mesures" label="Mesura 6"
check mesura7 sc6b group="mesures" label="Mesura 7"
check mesura8 sc6b group="mesures" label="Mesura 8"
check mesura9 sc6b group="mesures" label="Mesura 9"
check mesura10 sc6b group="mesures" label="Altres mesures"
memo altres_mesures sc6b max=200 nom="altres mesures a què es compromet l'empresa" disabled si="mesura10"

page pagina7 AdvPageControl1 text=" Memòria "
scroll sc7 pagina7
section memoria sc7 text="Memòria"
edit codMELVA_S_7 sc7 center disabled nofocus sec=- label="Codi de la sol·licitud"
edit ruta sc7 max=15 oblig nom="Ruta" computed disabled foco="bt_ruta" label="Adjuntar memòria"
edit rutacodificada sc7 nom="Ruta" hidden disabled foco="bt_ruta"
button bt_visor sc7 text="Visualitzar arxiu"
button bt_ruta sc7 text="Buscar arxiu"
button BitBtn3 sc7 text="Suprimir arxiu"
button BitBtn19 sc7 text="AJUDA"
)TABLE";
