#!/usr/bin/env python3
# Writes the demo's complete questionnaire: the folder "complete" with every
# part and element the archive format has, and the answer of E01 under
# answers/complete-2026-12-E01. Run from this folder as
#   python3 make-complete.py .
# after a change here; the folders it writes are kept in the tree, as the
# other questionnaires' are. Needs ImageMagick's convert for two pictures.
import os, shutil, subprocess, sys
from xml.sax.saxutils import escape as esc

root = sys.argv[1]
model = os.path.join(root, "complete")
answer = os.path.join(root, "answers", "complete-2026-12-E01", "answers")
for d in (model, os.path.dirname(answer)):
    shutil.rmtree(d, ignore_errors=True)
def w(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)

S_ID, S_LIG, S_GR, S_ETAB, S_LIST, S_ANX, S_INT = range(7)
sheets = ["Identité", "Lignes", "Graphiques", "Établissement", "Listes", "Annexe", "Interne"]

w(f"{model}/props.xml",
  '<props version="7" ppi="96" AllowExcelExport="1" AllowExcelImport="1" ExportToExcelErrorWarning="1" '
  'AskSaveAfterSend="1" ForceSaveBeforeSend="0" HideToolBar="0" StringComparerMode="0">'
  '<OldQstVersion>6.2</OldQstVersion><model id="68" repo="Contrôle"><name>Questionnaire complet</name></model></props>')
w(f"{model}/hxserverinfo.xml",
  '<hxserverinfo csntId="194" qsntId="138A" RequiresValidationAddress="0" NewWebMode="0" PublicationFlags="0" authMode="0">'
  '<repo>Contrôle</repo><ConsoAddr>conso@demo.localhost</ConsoAddr><sentaddress>correspondant@demo.localhost</sentaddress>'
  '<DocumentName>Questionnaire complet.qstx</DocumentName><URLPublication>http://127.0.0.1/</URLPublication>'
  '<InstanceName>demo</InstanceName></hxserverinfo>')
w(f"{model}/workbook.xml",
  "<workbook><sheets>" + "".join(f'<sheet name="{n}"/>' for n in sheets) + "</sheets>"
  '<definedNames><definedName name="Categories">Listes!$A$1:$A$4</definedName>'
  '<definedName name="Seuil" localSheetId="0">Identité!$B$4</definedName>'
  '<definedName name="_Interne" hidden="1">Interne!$A$1</definedName></definedNames></workbook>')
# Fonts, cell styles (0 plain, 1 title, 2 input box, 3 centred, 4 wrapped on a solid grey fill, 5 date box,
# 6 an underlined link, 7 struck out, 8 turned text), the custom number formats (8: a sign; 9: blue from
# 1000 up and red under 0, with thousands grouped, [>=1000][Blue]#,##0.0;[<0][Red]"-"0.0;0, its colours
# written blue, green, red from the high byte; 10: scientific, 0.00E+00) and the conditional formats'
# differential styles.
w(f"{model}/styles.xml",
  '<styles><fonts><font name="Arial" sz="10"/><font name="Arial" sz="12" b="1" color="5A3D1F"/>'
  '<font name="Arial" sz="9" i="1" color="808080"/><font name="Arial" sz="10" u="1" color="0000FF" charset="1"/>'
  '<font name="Arial" sz="9" s="1" color="808080" charset="0"/><font name="Arial" sz="8" rot="45" color="5A3D1F"/></fonts>'
  '<styles><style fontIdx="0"/><style fontIdx="1" bkColor="F2E6D9" bBottom="1,0"/>'
  '<style fontIdx="0" bLeft="1,808080" bTop="1,808080" bRight="1,808080" bBottom="1,808080"/>'
  '<style fontIdx="0" Halign="2"/><style fontIdx="2" wb="1" Valign="1" brush="0" fgColor="FFFFFF" bkColor="F0F0F0"/>'
  '<style fontIdx="0" Halign="3" indent="1" bLeft="2,C00000" bTop="1,808080" bRight="1,808080" bBottom="1,808080"/>'
  '<style fontIdx="3"/><style fontIdx="4"/><style fontIdx="5" Halign="2"/></styles>'
  '<formats><nf t="16"><s nPre="1" eST="16"><y t="-1" st="+"/><y t="-5" st="0"/></s></nf>'
  '<nf t="16" op1="6" lim1="1000" op2="3" lim2="0"><s color="FF0000" nPre="1" nPost="1" nT="0" bT="1" eST="16">'
  '<y t="-5" st="#"/><y t="-7" st=","/><y t="-5" st="##0"/><y t="-6" st="."/><y t="-5" st="0"/></s>'
  '<s color="0000FF" nPre="1" nPost="1" eST="16"><y t="-1" st="-"/><y t="-5" st="0"/><y t="-6" st="."/>'
  '<y t="-5" st="0"/></s><s nPre="1" eST="16"><y t="-5" st="0"/></s></nf>'
  '<nf t="32"><s nPre="1" nPost="2" nExp="2" eST="32"><y t="-5" st="0"/><y t="-6" st="."/><y t="-5" st="00"/>'
  '<y t="-8" st="E+"/><y t="-5" st="00"/></s></nf></formats>'
  '<dstyles><d fc="0000C0" fs="1"/><d bkColor="C0FFC0"/><d brush="1" fgColor="FFFFFF" bkColor="C0C0FF"/></dstyles></styles>')

comments = [
    ("Renseignez chaque champ de cette page ; les règles de saisie s'affichent en cas d'erreur.", 'color="E1FFFF" r="0,0,220,70"'),
    ("Une ligne par produit : le produit ne doit apparaître qu'une fois.", 'color="FFFFE1" a="200" r="0,0,200,60" m="2,2,2,2"'),
    ("Les graphiques reprennent les montants du tableau ci-contre.", 'color="E1E1FF" r="0,0,180,50"'),
    ("Un onglet par établissement.", 'color="E1FFE1" r="0,0,160,40"'),
]
for i, (text, _) in enumerate(comments):
    w(f"{model}/comments/{i}.rtf",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs18 "
      + text.encode("ascii", "backslashreplace").decode().replace("\\x", "\\'").replace("\\u00", "\\'") + "\\par}")
w(f"{model}/tables.xml",
  "<tables><comments>" + "".join(f"<c {a}/>" for _, a in comments) + "</comments>"
  # 0: locked while the commitment is not ticked; 1: locked once it holds "verrouillé"; 2: locked
  # while the value is between 10 and 20; 3: locked between two cells' values; 4: no condition, a lock
  # that locks nothing (no cell may name it).
  '<locks><l t="2"><f>Identité!$B$7=FALSE</f></l><l t="1" op="3"><v t="3">verrouillé</v></l>'
  '<l t="1" op="1"><v t="2">10</v><v2 t="2" f="1" p="0">20</v2></l><l t="1" op="1"><f>Identité!$B$4</f><f2>Identité!$B$4*2</f2></l>'
  '<l t="0"/></locks>'
  # A legacy format: red bold text over 40, green fill under 20, blue fill outside 25 to 35 (between
  # two formulas), and an item without a condition.
  '<mfcs><m><i s="0" t="1" op="5"><v>40</v></i><i s="1" stop="0" t="2"><f>Identité!$A$24&lt;20</f></i>'
  '<i s="2" stop="0" t="1" op="2"><f>25</f><f2>35</f2></i><i s="1" stop="0" t="0"/></m></mfcs>'
  '<transpos><t name="Trimestres"><item>T1</item><item>T2</item><item>T3</item><item>T4</item></t></transpos></tables>')

comps = [
    '<c t="e" h="NOM" d="Nom de l\'entité" m="1" c="1"><constraint type="0" maxlength="30"/></c>',      # 0
    '<c t="e" h="EFFECTIF" d="Effectif" m="1"><constraint type="1" min="0" max="10000"/></c>',          # 1
    '<c t="e" h="TAUX" d="Taux de remplissage"><constraint type="2" min="0" max="100"/></c>',          # 2
    '<c t="c" h="REGION" d="Région" sort="1"/>',                                                          # 3
    '<c t="k" h="ENGAGEMENT" d="Engagement">Je m\'engage sur ces chiffres</c>',                           # 4
    '<c t="r" h="TAILLE" d="Taille" cols="3"/>',                                                          # 5
    '<c t="o" h="SCORE" d="Score calculé" send="1" maxlength="40"/>',                                     # 6
    '<c t="d" h="DATE_CREATION" d="Date de création" min="36526" max="47848"/>',                          # 7
    '<c t="t" h="HEURE_OUVERTURE" d="Heure d\'ouverture" min="0.25" max="0.5"/>',                         # 8
    '<c t="h" h="SITE_WEB" d="Site de l\'entité"/>',                                                      # 9
    '<c t="a" h="PIECE" d="Pièce jointe"/>',                                                              # 10
    '<c t="s" h="NIVEAU" d="Niveau de confiance" min="1" max="10" incr="1" direction="0" defType="3" value="5"/>',  # 11
    '<c t="e" h="PRODUIT" d="Produit" m="1"/>',                                                           # 12
    '<c t="e" h="QUANTITE" d="Quantité"><constraint type="1" min="0"/></c>',                              # 13
    '<c t="e" h="PRIX" d="Prix unitaire" ne="1"><constraint type="2" min="0"/></c>',                      # 14
    '<c t="c" h="CATEGORIE" d="Catégorie"/>',                                                             # 15
    '<c t="c" h="UNITE" d="Unité" edit="1" sort="2"/>',                                                   # 16
    '<c t="c" h="REF_PRODUIT" d="Produit de référence"/>',                                                # 17
    '<c t="e" h="ETAB_NOM" d="Nom de l\'établissement" m="1"/>',                                          # 18
    '<c t="e" h="ETAB_EFFECTIF" d="Effectif de l\'établissement"><constraint type="1" min="0"/></c>',     # 19
    '<c t="c" h="ETAB_PRODUIT" d="Produit principal"/>',                                                  # 20
    '<c t="e" h="COMMENTAIRE" d="Commentaire" ni="1"><constraint type="0" maxlength="200"/></c>',         # 21
    '<c t="e" h="ANNEXE_TEXTE" d="Texte de l\'annexe"/>',                                                 # 22
    '<c t="e" h="REMARQUE" d="Remarque sur l\'engagement"/>',                                             # 23
    '<c t="e" h="DETAIL" d="Détail de l\'engagement"/>',                                                  # 24
    # The first sheet's links of each kind: a page, a pattern's item, a mail address, a group's item.
    '<c t="h" h="LIEN_LIGNES" d="Aller aux lignes"/>',                                                    # 25
    '<c t="h" h="LIEN_PRODUIT" d="Deuxième produit"/>',                                                   # 26
    '<c t="h" h="LIEN_MAIL" d="Écrire au contrôle"/>',                                                    # 27
    '<c t="h" h="LIEN_ETAB" d="Un établissement"/>',                                                      # 28
    '<c t="e" h="NOTE" d="Note de l\'annexe"/>',                                                          # 29
    # The group's item cell: a control named like the group, where each item's sheet shows the item.
    '<c t="o" h="ETABS" d="Établissement de la feuille"/>',                                               # 30
    # A drawing attached by the respondent, shown in its cell in place of the icon.
    '<c t="a" h="PLAN" d="Plan joint" ro="0" DrawImageInsteadOfIcon="1" KeepImageProportion="1" Stretch="0" NoSaveIcon="0">*.emf;*.wmf;*.png</c>',  # 31
]
w(f"{model}/components.xml", "<components><components>" + "".join(comps) + "</components></components>")
w(f"{model}/containers.xml",
  '<containers><patterns>'
  f'<p s="{S_LIG}" name="LIGNES" range="Lignes!A4:F4" irange="A4:F6" addline="1" delline="1" adjustheights="1" sort="1" '
  'filter="1" allowempty="1" estcount="5"><key><msgv>Chaque produit ne doit figurer qu\'une fois.</msgv>'
  '<imsgf>"Produit en double : "&amp;A4</imsgf><components><c i="12"/></components></key></p>'
  # The annex's notes: a key whose first message is a formula and whose second is a text.
  f'<p s="{S_ANX}" name="NOTES" range="Annexe!A6:B6" irange="A6:B7" addline="1" delline="1" allowempty="1">'
  '<key><msgf>"Note en double : "&amp;A6</msgf><imsgv>Cette note figure déjà.</imsgv>'
  '<components><c i="29"/></components></key></p>'
  '</patterns><multitabs>'
  f'<g name="ETABS" d="Établissements" adddel="1" rename="1" itemssrc="Listes!$C$1:$C$2"><sheets><s i="{S_ETAB}"/></sheets></g>'
  '</multitabs></containers>')
USER_PASSWORD, OWNER_PASSWORD = "yPxq7vkExWc=", "XKRBhT1DfvQtQs1xoNlGHw=="
w(f"{model}/printing.xml",
  '<printing><PageSetup DMPaper="9" Orientation="0" ScaleFactor="90" ScaleMode="0" FitToPagesByTall="1" '
  'FitToPagesByWide="1" PrintHeader="6350" PrintFooter="6350" CenterOnPageH="1" CenterOnPageV="0" '
  'AutoSwapMargins="1" GrayShading="0" PageOrder="1" ReverseTitlesOnEvenPages="1">'
  '<Margins r="12700,19050,12700,19050"/><MinMargins r="0,0,0,0"/>'
  '<PageHeader CenterTextAlignY="1" LeftTextAlignY="0" RightTextAlignY="2"><font>Arial,0,9,1,404040</font>'
  '<LeftText>Questionnaire complet</LeftText><CenterText>Contrôle de la démonstration</CenterText>'
  '<RightText>Page [Page #]/[Total Pages]</RightText></PageHeader>'
  '<PageFooter CenterTextAlignY="0" LeftTextAlignY="1" RightTextAlignY="2"><font>Arial,0,8,0,808080</font>'
  '<LeftText>Entité [Page #]</LeftText><CenterText>Réponse de démonstration</CenterText>'
  '<RightText>[Date Printed]</RightText></PageFooter></PageSetup>'
  '<PDFExportOptions OpenDocumentAfterExport="0"><Author>Démonstration</Author><Subject>Questionnaire complet</Subject>'
  '<Keywords>démonstration;contrôle</Keywords><Creator>HXClient</Creator>'
  # Opened with the password "lecture", changed with "controle" (both scrambled as the settings are).
  '<Security Enabled="1" KeyLength="128" AllowPrint="1" AllowContentEdit="0" AllowContentCopy="1" AllowComment="0" '
  f'AllowDocumentAssemble="0" AllowPrintHighResolution="1"><UserPassword>{USER_PASSWORD}</UserPassword>'
  f'<OwnerPassword>{OWNER_PASSWORD}</OwnerPassword></Security></PDFExportOptions>'
  '</printing>')

# Pictures: PNG, JPEG and BMP, and the metafiles EMF and WMF (metafiles.py, beside this script).
medias = os.path.join(root, "budget-2027", "medias")
os.makedirs(f"{model}/medias", exist_ok=True)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import metafiles
metafiles.write(f"{model}/medias", ["schema.emf", "schema.wmf"])
shutil.copy(f"{medias}/logo.png", f"{model}/medias/logo.png")
shutil.copy(f"{medias}/next.png", f"{model}/medias/next.png")
subprocess.run(["convert", "-size", "48x24", "gradient:#3060C0-#F0F0FF", "-strip", "-quality", "85",
                f"{model}/medias/bandeau.jpg"], check=True)
subprocess.run(["convert", "-size", "16x16", "xc:#C08020", "-fill", "#FFFFFF", "-draw", "rectangle 4,4 11,11",
                "-strip", "BMP3:" + f"{model}/medias/pastille.bmp"], check=True)

def v(text, t=3, f=None, p=False):
    fa = (f' f="{f}"' if f is not None else "") + (' p="1"' if p else "")
    return f'<v t="{t}"{fa}>{esc(str(text))}</v>' if t != 2 else f'<v{fa}>{text}</v>'
def cell(c, s=None, body="", **attrs):
    a = f' s="{s}"' if s is not None else ""
    for k, val in attrs.items():
        a += f' {k.rstrip("_")}="{val}"'
    return f'<c c="{c}"{a}>{body}</c>' if body else f'<c c="{c}"{a}/>'
def rows(d):
    return "<rows>" + "".join(f'<row r="{r}">{"".join(cs)}</row>' for r, cs in sorted(d.items())) + "</rows>"
def f(text):
    return f"<f>{esc(text)}</f>"
def view(cols, rowsz="", extra="", rowitems="", colsextra="", rowsextra=""):
    return (f'<view grid="1" headers="1" printable="1" {extra}><cols ppi="96" sz="64"{colsextra}>{cols}</cols>'
            f'<rows ppi="96" sz="20"{rowsextra}>{rowitems}</rows></view>')
def anchor(col, row, w, h):
    return f'<sizesinfo type="1" topLeft="{col},{row}" w="{w}" h="{h}"/>'

EXT = ('<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}" '
       'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:conditionalFormattings>%s'
       '</x14:conditionalFormattings></ext></extLst>')
DBEXT = ('<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" '
         'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:id>{%s}</x14:id></ext></extLst>')
X14 = 'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"'

# ---- sheet 0: every single-cell component kind, rules, formats, links, locks, hidden parts.
r0 = {
    1: [cell(1, 1, v("Questionnaire complet"), ct=0), cell(6, 0, "<conds>"
        '<cond type="TssHeaderConditioning" target="30:30"><cf>Identité!$B$7=FALSE</cf></cond>'
        '<cond type="TssHeaderConditioning" target="H:H"><cf>Identité!$B$7=FALSE</cf></cond></conds>')],
    2: [cell(1, 4, v("Les champs encadrés sont à remplir ; le survol d'un champ en donne la règle."))],
    3: [cell(1, 0, v("Nom de l'entité")), cell(2, 2, q=0, v_=0), cell(7, 0, v("colonne interne")),
        cell(8, 0, v("colonne de l'engagement"))],
    4: [cell(1, 0, v("Effectif")), cell(2, 2, q=1, v_=1)],
    5: [cell(1, 0, v("Taux de remplissage (%)")), cell(2, 2, q=2, v_=2)],
    6: [cell(1, 0, v("Région")), cell(2, 2, q=3, d=0)],
    7: [cell(1, 0, v("Engagement")), cell(2, 0, q=4)],
    8: [cell(1, 0, v("Taille")), cell(2, 0, q=5, d=1)],
    9: [cell(1, 0, v("Score calculé")), cell(2, 3, f("B4*2+B14"), q=6)],
    10: [cell(1, 0, v("Date de création")), cell(2, 5, q=7)],
    11: [cell(1, 0, v("Heure d'ouverture")), cell(2, 5, q=8)],
    12: [cell(1, 0, v("Site de l'entité")), cell(2, 6, f('"https://www.example.org/"'), q=9, h=0)],
    13: [cell(1, 0, v("Pièce jointe")), cell(2, 2, q=10)],
    14: [cell(1, 0, v("Niveau de confiance")), cell(2, 0, q=11)],
    15: [cell(1, 0, v("Remarque (si engagement)")), cell(2, 2, q=23, l=0)],
    16: [cell(1, 0, v("Part du taux")), cell(2, 3, f("B5/100"), f_=8), cell(3, 7, v("cellule verrouillée"), l=2),
         cell(4, 3, v(15, 2), l=3, f_=10), cell(5, 3, v(0, 2))],
    17: [cell(1, 0, v("Effectif des établissements")), cell(2, 3, f("HXMS.SUM(Établissement!B3)"))],
    18: [cell(1, 6, f('"Aller aux lignes"'), q=25, h=1)],
    19: [cell(1, 6, f('"Deuxième produit"'), q=26, h=2)],
    20: [cell(1, 6, f('"Écrire au contrôle"'), q=27, h=3)],
    21: [cell(1, 6, f('"Un établissement"'), q=28, h=4)],
    # Values of every kind: a text with its quote prefix, an empty value, an error, a percentage and a date-time.
    22: [cell(1, 0, v("Code, vide, erreur, part, relevé")), cell(2, 3, v("007", p=True)), cell(3, 3, '<v t="0"/>'),
         cell(4, 3, v(7, 4)), cell(5, 3, v(0.45, 2, 2)), cell(6, 3, v(46022.5, 2, 3))],
    23: [cell(1, 1, v("Échelle")), cell(2, 1, v("Barres")), cell(3, 1, v("Icônes")), cell(4, 1, v("Seuils")),
         cell(5, 1, v("Ancien format"))],
    30: [cell(1, 0, v("Détail de l'engagement")), cell(2, 2, q=24)],
    40: [cell(1, 0, v("ligne masquée"))],
}
for i, x in enumerate((10, 25, 40, 55, 70)):
    r0[24 + i] = [cell(1, 3, v(x, 2)), cell(2, 3, v(x - 30, 2)), cell(3, 3, v(x, 2)), cell(4, 3, v(x, 2)),
                  cell(5, 3, v(x, 2), m=0)]
mfc0 = (
    '<conditionalFormatting sqref="A24:A28"><cfRule type="colorScale" priority="1"><colorScale>'
    '<cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>'
    '<color theme="5" tint="0.59999389629810485"/><color rgb="FFFFEB84"/><color theme="9" tint="-0.249977111117893"/>'
    '</colorScale></cfRule></conditionalFormatting>'
    '<conditionalFormatting sqref="B24:B28"><cfRule type="dataBar" priority="2"><dataBar>'
    '<cfvo type="min"/><cfvo type="max"/><color theme="4" tint="0.39997558519241921"/></dataBar>'
    + DBEXT % "00000000-0000-0000-0000-000000000001" + '</cfRule></conditionalFormatting>'
    '<conditionalFormatting sqref="C24:C28"><cfRule type="iconSet" priority="3"><iconSet iconSet="3TrafficLights1" '
    'showValue="1" reverse="1"><cfvo type="percent" val="0"/><cfvo type="percent" val="33" gte="0"/>'
    '<cfvo type="percent" val="67"/></iconSet>'
    '</cfRule></conditionalFormatting>'
    '<conditionalFormatting sqref="D24:D28"><cfRule type="cellIs" dxfId="0" priority="4" operator="between">'
    '<formula>20</formula><formula>50</formula></cfRule>'
    '<cfRule type="expression" dxfId="1" priority="5" stopIfTrue="1"><formula>MOD(ROW(),2)=0</formula></cfRule>'
    '<cfRule type="cellIs" dxfId="2" priority="6" operator="greaterThan"><formula>$B$4/100</formula></cfRule>'
    '</conditionalFormatting>'
    '<conditionalFormatting sqref="B5"><cfRule type="cellIs" dxfId="0" priority="7" operator="greaterThan">'
    '<formula>90</formula></cfRule></conditionalFormatting>'
    + EXT % (
        f'<x14:conditionalFormatting {X14}><x14:cfRule type="dataBar" id="{{00000000-0000-0000-0000-000000000001}}">'
        '<x14:dataBar minLength="0" maxLength="100" border="1" gradient="0" direction="leftToRight" axisPosition="middle" '
        'negativeBarColorSameAsPositive="0" negativeBarBorderColorSameAsPositive="0">'
        '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/><x14:borderColor indexed="12" tint="-0.249977111117893"/>'
        '<x14:negativeFillColor rgb="FFFF0000" auto="0"/><x14:negativeBorderColor indexed="10" tint="-0.1"/>'
        '<x14:axisColor rgb="FF000000" tint="0" auto="0"/>'
        '</x14:dataBar></x14:cfRule><xm:sqref>B24:B28</xm:sqref></x14:conditionalFormatting>'
        f'<x14:conditionalFormatting {X14}><x14:cfRule type="iconSet" priority="8" id="{{00000000-0000-0000-0000-000000000002}}">'
        '<x14:iconSet iconSet="3Stars" custom="1"><x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo>'
        '<x14:cfvo type="percent"><xm:f>40</xm:f></x14:cfvo><x14:cfvo type="num"><xm:f>60</xm:f></x14:cfvo>'
        '<x14:cfIcon iconSet="3Flags" iconId="0"/><x14:cfIcon iconSet="NoIcons" iconId="0"/>'
        '<x14:cfIcon iconSet="3Stars" iconId="2"/></x14:iconSet></x14:cfRule><xm:sqref>E24:E28</xm:sqref>'
        '</x14:conditionalFormatting>')
)
sheet0 = (
    "<sheet>" + view('<c span="1" sz="200"/><c span="2" sz="180"/><c span="3..5" sz="90"/><c span="7" sz="80" hidden="1"/>',
                     extra='flapRow="2" zoom="100" zero="1" tabcolor="C08020" area="A1:F31" AllowResizeRows="1" '
                           'AllowResizeCols="1" scroll="3"',
                     rowitems='<c span="1" sz="30"/><c span="2" sz="34"/><c span="40" hidden="1"/>')
    + '<hyperlinks><h c="B12"><f>B12</f></h><h c="A18"><f>"qstp://Lignes"</f></h>'
      '<h c="A19"><f>"qsth://LIGNES?PRODUIT.2"</f></h><h c="A20"><f>"controle@demo.localhost"</f></h>'
      '<h c="A21"><f>"qstp://ETABS.Lyon.Établissement"</f></h></hyperlinks>'
    '<datasources><d c="B6" t="4"><v t="3">Nord</v><v t="3">Sud</v><v t="3">Est</v><v t="3">Ouest</v></d>'
    '<d c="B8" t="4"><v t="3">Petite</v><v t="3">Moyenne</v><v t="3">Grande</v></d></datasources>'
    '<valconstraints>'
    '<v c="B3"><i t="B3"><f>LEN(B3)&gt;=2</f><msgv t="3">Le nom doit compter au moins deux caractères.</msgv></i></v>'
    '<v c="B4"><i t="B4"><f>OR(B4="",B4&lt;=5000)</f><msgf>"L\'effectif "&amp;B4&amp;" dépasse 5000."</msgf></i>'
    '<i t="B4;B5"><f>OR(B4="",B5="",B5&lt;=B4)</f><msgv t="3">Le taux ne peut dépasser l\'effectif.</msgv></i></v>'
    '<v c="B5"><i t="B5"><f>OR(B5="",MOD(B5,5)=0)</f><msgv t="3" f="1" p="0">Le taux est un multiple de 5.</msgv></i></v>'
    '</valconstraints>'
    + rows(r0)
    + '<merges><m r="1,1,4,1"/><m r="1,2,5,2"/></merges>'
    + mfc0
    + '<pictures><p target="../medias/logo.png" zorder="1"><sizesinfo type="1" topLeft="5,3" w="914400" h="304800"/></p>'
      '<p target="../medias/next.png" zorder="2" macro="hximageaction_nextpage"><sizesinfo type="2" topLeft="6,1" '
      'bottomRight="7,2" offsetFromCol="2" offsetFromRow="2" offsetToCol="0" offsetToRow="0"/></p>'
      '<p target="../medias/bandeau.jpg" zorder="3"><sizesinfo type="0" topLeft="5,6" w="914400" h="457200"/></p>'
      '<p target="../medias/pastille.bmp" zorder="4" macro="hximageaction_prevpage"><sizesinfo type="1" topLeft="6,9" w="152400" h="152400"/></p>'
      '</pictures>'
    + '<charts><chart target="../charts/chart0.xml" zorder="5" macro="hximageaction_nextpage"><sizesinfo type="1" '
      'topLeft="7,23" w="3048000" h="1828800"/></chart></charts>'
    + '<sheetProtection sheet="1" saltValue="AAECAwQFBgcICQoLDA0ODw==" hashValue="Lh4EZyBmNGx/ZsTNTc1SH9Gla7I=" spinCount="100000" objects="1" scenarios="1"/>'
    + "</sheet>")
w(f"{model}/sheets/sheet0.xml", sheet0)

# ---- sheet 1: the pattern with key, filter and sorting; the three other data-source kinds.
r1 = {
    1: [cell(1, 1, v("Lignes de produits"))],
    3: [cell(1, 1, v("Produit"), ct=1), cell(2, 1, v("Quantité")), cell(3, 1, v("Prix unitaire")),
        cell(4, 1, v("Catégorie")), cell(5, 1, v("Unité")), cell(6, 1, v("Montant"))],
    4: [cell(1, 2, q=12), cell(2, 2, q=13, v_=0), cell(3, 2, q=14), cell(4, 2, q=15, d=0), cell(5, 2, q=16, d=1),
        cell(6, 3, f("IF(B4*C4=0,\"\",B4*C4)"), f_=9)],
    8: [cell(1, 1, v("Total")), cell(6, 1, f("SUM(F4:F7)"))],
    10: [cell(1, 0, v("Produit de référence")), cell(2, 2, q=17, d=2)],
    11: [cell(1, 0, v("Nombre de produits")), cell(2, 3, f("COUNTA(A4:A7)"))],
}
sheet1 = (
    "<sheet>" + view('<c span="1" sz="200"/><c span="2..3" sz="100"/><c span="4..5" sz="120"/><c span="6" sz="110"/>',
                     extra='flapCol="1" flapRow="3" zoom="110" scroll="1"')
    + '<datasources><d c="D4" t="2" v="Listes!$A$1:$A$4"/><d c="E4" t="3"><f>Listes!$B$1:$B$3</f></d>'
      '<d c="B10" t="1" v="LIGNES?PRODUIT"/></datasources>'
    + '<valconstraints><v c="B4"><i t="B4"><f>OR(B4="",B4&gt;0)</f>'
      '<msgf>"La quantité de "&amp;A4&amp;" doit être positive."</msgf></i></v></valconstraints>'
    + rows(r1)
    + '<conditionalFormatting sqref="C4:C6"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThanOrEqual">'
      '<formula>1000</formula></cfRule></conditionalFormatting>'
      '<conditionalFormatting sqref="F4:F6"><cfRule type="dataBar" priority="2"><dataBar showValue="1">'
      '<cfvo type="num" val="0"/><cfvo type="max"/><color theme="6" tint="-0.499984740745262"/></dataBar>'
      + DBEXT % "00000000-0000-0000-0000-000000000003" + '</cfRule></conditionalFormatting>'
      '<conditionalFormatting sqref="B4:B6"><cfRule type="colorScale" priority="3"><colorScale><cfvo type="min"/>'
      '<cfvo type="max"/><color indexed="22"/><color theme="8" tint="0.79998168889431442" auto="0"/>'
      '</colorScale></cfRule></conditionalFormatting>'
    + EXT % (
        f'<x14:conditionalFormatting {X14}><x14:cfRule type="dataBar" id="{{00000000-0000-0000-0000-000000000003}}">'
        '<x14:dataBar minLength="10" maxLength="90" gradient="1"><x14:cfvo type="num"><xm:f>0</xm:f></x14:cfvo>'
        '<x14:cfvo type="autoMax"/><x14:fillColor rgb="FF63BE7B" tint="0" auto="0"/>'
        '<x14:borderColor rgb="FF2F5597" auto="0"/><x14:negativeFillColor indexed="45" tint="0.4"/>'
        '<x14:negativeBorderColor rgb="FFC00000" auto="0"/><x14:axisColor indexed="8" auto="1"/></x14:dataBar>'
        '</x14:cfRule><xm:sqref>F4:F6</xm:sqref></x14:conditionalFormatting>')
    + '<pictures><p target="../medias/next.png" zorder="1" macro="hximageaction_nextpage">' + anchor(7, 1, 228600, 228600)
    + '</p></pictures></sheet>')
w(f"{model}/sheets/sheet1.xml", sheet1)

# ---- sheet 2: one chart of every type the charts read (3D, stock and surface
# charts are refused by them) over a small table.
r2 = {1: [cell(1, 1, v("Graphiques"), ct=2), cell(2, 1, v("Ouverture")), cell(3, 1, v("Haut")),
          cell(4, 1, v("Bas")), cell(5, 1, v("Clôture")), cell(6, 8, v("séries"))]}
data = [("Nord", 20, 35, 12, 30), ("Sud", 26, 40, 18, 22), ("Est", 18, 28, 10, 25), ("Ouest", 31, 44, 20, 38)]
for i, (name, a, b, c, d) in enumerate(data):
    r2[2 + i] = [cell(1, 0, v(name)), cell(2, 3, v(a, 2)), cell(3, 3, v(b, 2)), cell(4, 3, v(c, 2)), cell(5, 3, v(d, 2))]
r2[7] = [cell(1, 0, v("Commentaire")), cell(2, 2, q=21, v_=0)]
# Under the charts: the two metafile pictures (each 240 x 120 pixels), then the attached drawing's cell.
r2[75] = [cell(1, 2, q=31)]
METAFILES = ('<pictures><p target="../medias/schema.emf" zorder="20">' + anchor(1, 65, 2286000, 1143000) + '</p>'
             '<p target="../medias/schema.wmf" zorder="21">' + anchor(5, 65, 2286000, 1143000) + '</p></pictures>')
CAT = "<cat><strRef><f>Graphiques!$A$2:$A$5</f></strRef></cat>"
def ser(i, col, extra="", cat=True):
    L = "ABCDE"[col]
    return (f'<ser><idx val="{i}"/><order val="{i}"/><tx><strRef><f>Graphiques!${L}$1</f></strRef></tx>{extra}'
            + (CAT if cat else "") + f'<val><numRef><f>Graphiques!${L}$2:${L}$5</f></numRef></val></ser>')
def xy(i, col, bubble=False):
    L = "ABCDE"[col]
    b = f'<bubbleSize><numRef><f>Graphiques!$E$2:$E$5</f></numRef></bubbleSize>' if bubble else ""
    return (f'<ser><idx val="{i}"/><order val="{i}"/><xVal><numRef><f>Graphiques!$B$2:$B$5</f></numRef></xVal>'
            f'<yVal><numRef><f>Graphiques!${L}$2:${L}$5</f></numRef></yVal>{b}</ser>')
AX = ('<catAx><axId val="1"/><delete val="0"/><axPos val="b"/><crossAx val="2"/></catAx>'
      '<valAx><axId val="2"/><delete val="0"/><axPos val="l"/><majorGridlines/><crossAx val="1"/></valAx>')
AXV = ('<valAx><axId val="1"/><delete val="0"/><axPos val="b"/><crossAx val="2"/></valAx>'
       '<valAx><axId val="2"/><delete val="0"/><axPos val="l"/><crossAx val="1"/></valAx>')
IDS = '<axId val="1"/><axId val="2"/>'
three = lambda: ser(0, 1) + ser(1, 2) + ser(2, 3)
charts = [
    ("Secteurs", "", '<pieChart><varyColors val="1"/>' + ser(0, 1) + '<firstSliceAng val="0"/></pieChart>', ""),
    ("Histogramme", "", '<barChart><barDir val="col"/><grouping val="clustered"/><varyColors val="0"/>' + three()
     + '<gapWidth val="150"/>' + IDS + '</barChart>', AX),
    ("Barres empilées", "", '<barChart><barDir val="bar"/><grouping val="stacked"/><varyColors val="0"/>' + three()
     + '<overlap val="100"/>' + IDS + '</barChart>', AX.replace('"b"', '"l"', 1).replace('val="l"/><majorGridlines', 'val="b"/><majorGridlines')),
    ("Courbes", "", '<lineChart><grouping val="standard"/><varyColors val="0"/>' + three()
     + '<marker val="1"/>' + IDS + '</lineChart>', AX),
    ("Aires", "", '<areaChart><grouping val="standard"/><varyColors val="0"/>' + ser(0, 1) + ser(1, 2) + IDS
     + '</areaChart>', AX),
    ("Nuage de points", "", '<scatterChart><scatterStyle val="lineMarker"/><varyColors val="0"/>' + xy(0, 2) + xy(1, 3)
     + IDS + '</scatterChart>', AXV),
    ("Bulles", "", '<bubbleChart><varyColors val="0"/>' + xy(0, 2, True) + '<bubbleScale val="100"/>' + IDS
     + '</bubbleChart>', AXV),
    ("Anneau", "", '<doughnutChart><varyColors val="1"/>' + ser(0, 1) + ser(1, 2)
     + '<firstSliceAng val="0"/><holeSize val="50"/></doughnutChart>', ""),
    ("Radar", "", '<radarChart><radarStyle val="marker"/><varyColors val="0"/>' + three() + IDS + '</radarChart>', AX),
    ("Secteurs de secteur", "", '<ofPieChart><ofPieType val="pie"/><varyColors val="1"/>' + ser(0, 1)
     + '<gapWidth val="100"/><splitType val="pos"/><splitPos val="2"/><secondPieSize val="75"/>'
       '<serLines/></ofPieChart>', ""),
]
# Beside the types, the charts hold every element and attribute their readers
# ask for: the part's own header, fills of every kind, lines, labels, markers,
# axis settings, literal and text-referenced series. Where a
# setting can be its default (or the data read through another kind of
# reference) it is, so that the charts look as they did without it.
def LN(join):
    return ('<ln w="9525" cap="flat" cmpd="sng" algn="ctr"><solidFill><srgbClr val="868686"/></solidFill>'
            f'<prstDash val="solid"/>{join}<headEnd type="none" w="med" len="med"/><tailEnd type="none" w="med" len="med"/>'
            '</ln>')
TXPR = ('<txPr><bodyPr rot="0"/><lstStyle/><p><pPr><defRPr sz="900" i="0" u="none" strike="noStrike" lang="fr-FR">'
        '<latin typeface="Arial" pitchFamily="34" charset="0"/></defRPr></pPr><endParaRPr lang="fr-FR"/></p></txPr>')
DL = ('<numFmt formatCode="General" sourceLinked="1"/><spPr><noFill/><ln><noFill/></ln></spPr>' + TXPR
      + '<dLblPos val="bestFit"/><showLegendKey val="0"/><showVal val="0"/><showCatName val="0"/>'
        '<showSerName val="0"/><showPercent val="0"/><showBubbleSize val="0"/><separator>; </separator>')
def sp(fill):
    return f'<spPr>{fill}</spPr>'
def str_ref(xml, tag, ref):
    return xml.replace(f'<{tag}><numRef><f>{ref}</f></numRef></{tag}>', f'<{tag}><strRef><f>{ref}</f></strRef></{tag}>', 1)
chart_extras = {
    1: [('<chartSpace><chart>',
         '<chartSpace><version val="0"/><style val="2"/><AlternateContent><Choice Requires="c14"><style val="102"/>'
         '</Choice><Fallback><style val="2"/></Fallback></AlternateContent><qst><name val="Secteurs"/><zorder val="1"/>'
         '<bounds l="0" t="0" r="288" b="240"/><position editAs="oneCell" pos="1,9" l="0" t="0" w="2743200" h="2286000"/>'
         '</qst><chart>'),
        ('</chart></chartSpace>', '</chart>' + sp('<solidFill><srgbClr val="FFFFFF"/></solidFill>' + LN('<round/>'))
         + '</chartSpace>'),
        ('<plotVisOnly val="1"/>', '<plotVisOnly val="1"/><dispBlanksAs val="gap"/>'),
        ('<rich><p><r><t>Secteurs</t></r></p></rich>',
         '<rich><bodyPr/><p><pPr><defRPr b="1"/></pPr><r><rPr lang="fr-FR" sz="1400" b="1" i="0" u="none" strike="noStrike"><latin typeface="Arial"/></rPr>'
         '<t>Secteurs</t></r></p></rich>'),
        ('<tx><strRef><f>Graphiques!$B$1</f></strRef></tx>',
         '<tx><v>Ouverture</v></tx><explosion val="0"/><dPt><idx val="0"/><bubble3D val="0"/><explosion val="0"/></dPt>'
         '<dLbls><dLbl><idx val="0"/>' + DL + '</dLbl>' + DL + '<showLeaderLines val="0"/><leaderLines>'
         + sp(LN('<round/>')) + '</leaderLines></dLbls>'),
        ('<val><numRef>', None)],
    2: [('<rich><p><r><t>Histogramme</t></r></p></rich>',
         '<rich><qst><txPr><bodyPr/><p><pPr><defRPr b="1"/></pPr></p></txPr><t>Histogramme</t></qst></rich>'),
        ('<order val="0"/>', '<order val="0"/><invertIfNegative val="0"/>' + sp(
            '<gradFill rotWithShape="1" flip="none"><gsLst><gs pos="0"><srgbClr val="4F81BD"/></gs><gs pos="100000">'
            '<srgbClr val="B9CDE5"/></gs></gsLst><lin ang="5400000" scaled="0"/></gradFill>')),
        ('<order val="1"/>', '<order val="1"/>' + sp(
            '<pattFill prst="pct20"><fgClr><srgbClr val="C0504D"/></fgClr><bgClr><srgbClr val="FFFFFF"/></bgClr>'
            '</pattFill>')),
        ('<order val="2"/>', '<order val="2"/>' + sp(
            '<blipFill><blip><qst target="../medias/logo.png"/><alphaModFix amt="100000"/></blip><stretch><fillRect l="0" t="0" r="0" b="0"/></stretch></blipFill>')),
        ('<catAx><axId val="1"/>', '<catAx><axId val="1"/><scaling><orientation val="minMax"/></scaling>'),
        ('<crossAx val="2"/></catAx>',
         '<numFmt formatCode="General" sourceLinked="1"/><majorTickMark val="out"/><minorTickMark val="none"/>'
         '<tickLblPos val="nextTo"/>' + sp(LN('<miter lim="800000"/>')) + TXPR + '<crossAx val="2"/>'
         '<crosses val="autoZero"/><auto val="1"/><lblAlgn val="ctr"/><lblOffset val="100"/><tickLblSkip val="1"/>'
         '<tickMarkSkip val="1"/></catAx>'),
        ('<majorGridlines/>', '<majorGridlines>' + sp('<ln w="9525"><solidFill><srgbClr val="D9D9D9"/></solidFill></ln>')
         + '</majorGridlines>'),
        ('<crossAx val="1"/></valAx>',
         '<crossAx val="1"/><crossBetween val="between"/><majorUnit val="10"/><minorUnit val="5"/></valAx>'),
        ('</tx><overlay val="0"/></title>',
         '</tx><layout><manualLayout><layoutTarget val="inner"/><xMode val="edge"/><yMode val="edge"/>'
         '<x val="0.2"/><y val="0.02"/><w val="0.6"/><h val="0.14"/></manualLayout></layout><overlay val="0"/></title>'),
        ('<legendPos val="r"/>', '<legendPos val="r"/><legendEntry><idx val="0"/>' + TXPR + '</legendEntry>')],
    3: [('<order val="0"/>', '<order val="0"/>' + sp(
            '<blipFill><blip><qst target="../medias/logo.png"/></blip><tile tx="0" ty="0" sx="100000" sy="100000" '
            'flip="none" algn="tl"/></blipFill>')),
        ('<order val="1"/>', '<order val="1"/>' + sp(
            '<gradFill><gsLst><gs pos="0"><srgbClr val="C0504D"/></gs><gs pos="100000"><srgbClr val="F2DCDB"/></gs>'
            '</gsLst><path path="circle"><fillToRect l="50000" t="50000" r="50000" b="50000"/></path><tileRect l="0" t="0" r="0" b="0"/>'
            '</gradFill>')),
        ('<order val="2"/>', '<order val="2"/>' + sp('<solidFill><srgbClr val="9BBB59"/></solidFill>' + LN('<bevel/>')))],
    4: [('<order val="0"/>', '<order val="0"/><marker><symbol val="circle"/><size val="5"/></marker><smooth val="0"/>'),
        ('<marker val="1"/>', '<dropLines>' + sp(LN('<round/>')) + '</dropLines><hiLowLines>' + sp(LN('<round/>')) + '</hiLowLines><marker val="1"/>'),
        ('<majorGridlines/>', '<majorGridlines/><minorGridlines>' + sp('<ln w="3175"><solidFill><srgbClr val="F2F2F2"/></solidFill></ln>') + '</minorGridlines>')],
    6: [('<xVal><numRef>', None), ('<yVal><numRef>', None),
        ('<valAx><axId val="1"/>', '<valAx><axId val="1"/><scaling><orientation val="minMax"/></scaling>'),
        ('<axPos val="l"/><crossAx val="1"/></valAx>', '<axPos val="l"/><crossAx val="1"/><crossesAt val="0"/></valAx>')],
    7: [('<bubbleSize><numRef>', None), ('<order val="0"/>', '<order val="0"/><bubble3D val="0"/>'),
        ('<bubbleScale val="100"/>', '<bubbleScale val="100"/><showNegBubbles val="0"/><sizeRepresents val="area"/>')],
    10: [('<splitPos val="2"/>', '<splitPos val="2"/><custSplit><secondPiePt val="2"/><secondPiePt val="3"/></custSplit>'),
         ('<serLines/>', '<serLines>' + sp(LN('<round/>')) + '</serLines>')],
}
chart_refs = []
for i, (title, v3d, plot, axes) in enumerate(charts):
    n = i + 1
    xml = (f'<chartSpace><chart><title><tx><rich><p><r><t>{esc(title)}</t></r></p></rich></tx><overlay val="0"/></title>'
           f'<autoTitleDeleted val="0"/>{v3d}<plotArea><layout/>{plot}{axes}</plotArea>'
           '<legend><legendPos val="r"/><overlay val="0"/></legend><plotVisOnly val="1"/></chart></chartSpace>')
    for old, new in chart_extras.get(n, []):
        assert old in xml, (n, old)
        if new is None:
            # The same data through a text reference: the first such series.
            tag = old[1:old.index(">")]
            start = xml.index(old)
            ref = xml[start + len(old) + 3:xml.index("</f>", start)]
            xml = str_ref(xml, tag, ref)
        else:
            xml = xml.replace(old, new, 1)
    w(f"{model}/charts/chart{n}.xml", xml)
    col, row = 1 + (i % 3) * 4, 9 + (i // 3) * 14
    chart_refs.append(f'<chart target="../charts/chart{n}.xml" zorder="{n}">{anchor(col, row, 2743200, 2286000)}</chart>')
# The first sheet's chart: a pie of its scale column.
w(f"{model}/charts/chart0.xml",
  '<chartSpace><chart><title><tx><rich><p><r><t>Répartition</t></r></p></rich></tx></title><plotArea>'
  '<pieChart><varyColors val="1"/><ser><idx val="0"/><order val="0"/><val><numRef><f>Identité!$A$24:$A$28</f>'
  '</numRef></val></ser></pieChart></plotArea></chart></chartSpace>')
# The table's rows and series columns are an outline group, shown; columns N and O a folded one.
sheet2 = ("<sheet>" + view('<c span="1" sz="110"/><c span="2..5" sz="80" level="1"/><c span="14..15" level="1" hidden="1"/>'
                           '<c span="16" collapsed="1"/>', extra='AllowCopyToClipBoard="0"',
                           rowitems='<c span="2..5" level="1"/><c span="75" sz="60"/>', colsextra=' level="1"',
                           rowsextra=' level="1"')
          + '<valconstraints><v c="B7"><i t="B7"><f>LEN(B7)&lt;=120</f><msgv t="3">Le commentaire est limité à 120 caractères.</msgv></i></v></valconstraints>'
          + rows(r2) + METAFILES + "<charts>" + "".join(chart_refs) + "</charts></sheet>")
w(f"{model}/sheets/sheet2.xml", sheet2)

# ---- sheet 3: the multi-tab group's model sheet. B1 is the group's item cell: the model's own text there
# gives way to the item's name on each item's sheet, which B5 reads.
r3 = {
    1: [cell(1, 1, v("Établissement"), ct=3), cell(2, 1, v("Modèle"), q=30)],
    2: [cell(1, 0, v("Nom")), cell(2, 2, q=18)],
    3: [cell(1, 0, v("Effectif")), cell(2, 2, q=19, v_=0)],
    4: [cell(1, 0, v("Produit principal")), cell(2, 2, q=20, d=0)],
    5: [cell(1, 0, v("Intitulé")), cell(2, 3, f('"Établissement de "&B1'))],
}
sheet3 = ("<sheet>" + view('<c span="1" sz="160"/><c span="2" sz="160"/>', extra='scroll="0"')
          + '<datasources><d c="B4" t="1" v="PRODUIT"/></datasources>'
          + '<valconstraints><v c="B3"><i t="B3"><f>OR(B3="",B3&lt;=Identité!$B$4)</f>'
            '<msgf>"L\'établissement ne peut compter plus que l\'effectif de l\'entité ("&amp;Identité!$B$4&amp;")."</msgf>'
            '</i></v></valconstraints>'
          + rows(r3)
          + '<conditionalFormatting sqref="B3"><cfRule type="expression" dxfId="2" priority="1"><formula>B3&gt;100</formula>'
            '</cfRule></conditionalFormatting></sheet>')
w(f"{model}/sheets/sheet3.xml", sheet3)

# ---- sheet 4: the lists, hidden from the respondent.
r4 = {i + 1: [cell(1, 0, v(c)), cell(2, 0, v(u))] + ([cell(3, 0, v(e))] if e else []) for i, (c, u, e) in
      enumerate([("Matériel", "pièce", "Paris"), ("Service", "heure", "Lyon"), ("Logiciel", "licence", ""),
                 ("Formation", "", "")])}
w(f"{model}/sheets/sheet4.xml", '<sheet><view hidden="1" grid="1" headers="1" scroll="0"/>' + rows(r4) + "</sheet>")

# ---- sheet 5: shown while the level of confidence stays under 9; not printed; its formulas shown
# as written; a list of notes.
r5 = {1: [cell(1, 1, v("Annexe") + "<conds>"
          '<cond type="TssSheetConditioning"><cf>Identité!$B$14&gt;=9</cf></cond></conds>')],
      3: [cell(1, 0, v("Texte libre")), cell(2, 2, q=22, l=1, v_=0)],
      4: [cell(1, 0, v("Longueur du texte")), cell(2, 3, f("LEN(B3)"))],
      5: [cell(1, 1, v("Notes"))],
      6: [cell(1, 2, q=29), cell(2, 3, f('IF(A6="","",LEN(A6))'))]}
sheet5 = ('<sheet><view grid="0" headers="0" printable="0" scroll="2" formulas="1" h="1"><cols ppi="96" sz="64">'
          '<c span="1" sz="120"/><c span="2" sz="300"/></cols><rows ppi="96" sz="20"/></view>'
          '<valconstraints><v c="B3"><i t="B3"><f>B3&lt;&gt;"interdit"</f><msgv t="3">Ce texte n\'est pas permis.</msgv>'
          '</i></v></valconstraints>' + rows(r5) + "</sheet>")
w(f"{model}/sheets/sheet5.xml", sheet5)

# ---- sheet 6: the host's own sheet, very hidden and never exported.
w(f"{model}/sheets/sheet6.xml", '<sheet><view hidden="1" eit="2" grid="1" headers="1"/>'
  + rows({1: [cell(1, 0, v("Réservé au serveur"))]}) + "</sheet>")
# The archive's mark of a questionnaire sent for a look, not for an answer.
w(f"{model}/preview.xml", "<preview/>")

# ---- the answer of E01: values, three pattern items, a filter, two establishments, answer views.
def ans(pairs):
    # `a`: the attachment's file in the answers' medias, True for the first.
    return "<answers>" + "".join(f'<c i="{i}">' + "".join((f'<r a="{0 if a is True else a}">' if a is not False else "<r>") + x + "</r>" for x, a in rs)
                                   + "</c>" for i, rs in pairs) + "</answers>"
one = lambda x, a=False: [(x, a)]
w(f"{answer}/##infos##.xml", '<infos activeindex="0"><Comment>Réponse complète de démonstration</Comment></infos>')
w(f"{answer}/##root##.xml", ans([
    (0, one(v("Siège Paris"))), (1, one(v(250, 2))), (2, one(v(80, 2))), (3, one(v("Nord"))),
    (4, one(v(1, 1))), (5, one(v("Moyenne"))), (7, one(v(40179, 2, 4))), (8, one(v(0.375, 2, 5))),
    (10, one(v("note-E01.txt"), True)), (11, one(v(5, 2))), (17, one(v("Papier"))), (21, one(v("Aucun"))),
    (22, one(v("Rien à signaler"))), (23, one(v("Chiffres arrêtés au 30 novembre"))), (24, one(v("Budget voté"))),
    # The computed score as the respondent's formula.
    (6, one("<f>B4*2+B14</f>")),
    (31, one(v("plan.emf"), 1)),
]))
w(f"{answer}/LIGNES.xml", ans([
    (12, [(v("Papier"), False), (v("Cartouches"), False), (v("Maintenance"), False)]),
    (13, [(v(500, 2), False), (v(20, 2), False), (v(12, 2), False)]),
    (14, [(v(4.5, 2), False), (v(38, 2), False), (v(120, 2), False)]),
    (15, [(v("Matériel"), False), (v("Matériel"), False), (v("Service"), False)]),
    (16, [(v("pièce"), False), (v("pièce"), False), (v("heure"), False)]),
]))
w(f"{answer}/NOTES.xml", ans([(29, [(v("Envoi du budget voté"), False), (v("Visite prévue en mars"), False)])]))
w(f"{answer}/LIGNES.filters",
  '<filters><filter><col c="4" r="4"><i f="-1"><v t="3">Matériel</v></i><i f="-1"><v t="3">Service</v></i></col>'
  '</filter></filters>')
w(f"{answer}/ETABS/items.xml", "<items><item>Paris</item><item>Lyon</item></items>")
w(f"{answer}/ETABS/item0/##root##.xml", ans([(18, one(v("Paris Bercy"))), (19, one(v(180, 2))), (20, one(v("Papier")))]))
w(f"{answer}/ETABS/item1/##root##.xml", ans([(18, one(v("Lyon Part-Dieu"))), (19, one(v(70, 2))), (20, one(v("Maintenance")))]))
os.makedirs(f"{answer}/medias", exist_ok=True)
with open(f"{answer}/medias/0", "w") as fh:
    fh.write("Note jointe à la réponse E01 du questionnaire complet.\n")
with open(f"{answer}/medias/1", "wb") as fh:
    fh.write(metafiles.FILES["plan.emf"]())
w(f"{answer}/sheets/sheet0.xml",
  '<sheet><view grid="1" headers="1" printable="1" zoom="100" flapRow="2" zero="1" tabcolor="C08020" area="A1:F31" '
  'AllowResizeRows="1" AllowResizeCols="1">'
  '<cols ppi="96" sz="64"><c span="1" sz="210"/><c span="2" sz="190"/><c span="3..5" sz="90"/>'
  '<c span="7" sz="80" hidden="1" b3815="1"/></cols>'
  '<rows ppi="96" sz="20"><c span="1" sz="30"/><c span="2" sz="36"/></rows></view></sheet>')
w(f"{answer}/sheets/sheet1.xml",
  '<sheet><view grid="1" headers="1" printable="1" zoom="100" flapCol="1" flapRow="3"><cols ppi="96" sz="64"/>'
  '<rows ppi="96" sz="20"/></view></sheet>')
