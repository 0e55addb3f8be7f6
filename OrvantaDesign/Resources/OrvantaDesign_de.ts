<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>OrvantaDesign</name>
    <message>
        <source>Expanded</source>
        <translation>Ausgeklappt</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>Eingeklappt</translation>
    </message>
    <message>
        <source>Double-tap to collapse</source>
        <translation>Doppeltippen zum Einklappen</translation>
    </message>
    <message>
        <source>Double-tap to expand</source>
        <translation>Doppeltippen zum Ausklappen</translation>
    </message>
</context>
</TS>
