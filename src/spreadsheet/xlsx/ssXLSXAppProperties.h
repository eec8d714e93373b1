#pragma once
// The application-properties part ("docProps/app.xml").

class TssXLSXPackage;

void WriteXLSXAppProperties(TssXLSXPackage& package);
