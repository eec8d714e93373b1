#!/usr/bin/env python3
"""Writes the demo's answer files: small questionnaires (.qstx, a ZIP of XML
parts) as correspondents returned them, filled in. The server only stores
and hands back their bytes; run again after changing them here."""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2026, 11, 2, 9, 30, 0)  # fixed, so that the files do not change from run to run


def answer(name, title, values):
    items = "".join(f'    <Answer Axis="{axis}">{value}</Answer>\n' for axis, value in values)
    text = ('<?xml version="1.0" encoding="utf-8"?>\n'
            f'<Questionnaire Title="{title}">\n{items}</Questionnaire>\n')
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo("questionnaire.xml", STAMP)
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, text.encode("utf-8"))


def budget(entity, fonct, invest, comment):
    return [("ENTITE", entity), ("MONTANT_FONCT", fonct), ("MONTANT_INVEST", invest), ("COMMENTAIRE", comment)]


answer("budget-2026-06-E01.qstx", "Budget 2027", budget("E01", "120000", "45000", "Budget reconduit"))
answer("budget-2026-06-E02-a.qstx", "Budget 2027", budget("E02", "97000", "", ""))
answer("budget-2026-06-E02-b.qstx", "Budget 2027", budget("E02", "97000", "30000", "Investissement ajouté"))
answer("budget-2026-06-E03-late.qstx", "Budget 2027", budget("E03", "41000", "5000", "Envoyé après la clôture"))
answer("budget-2026-12-E01.qstx", "Budget 2027", budget("E01", "125000.5", "52000", ""))
answer("budget-2026-12-E02.qstx", "Budget 2027", budget("E02", "98000", "31000", "Nouvelle ligne de production"))
answer("effectifs-2026-09-E01.qstx", "Effectifs", [("ENTITE", "E01"), ("CDI", "182"), ("CDD", "14")])
