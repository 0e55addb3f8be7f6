<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>OrvantaDesign</name>
    <message>
        <source>Expanded</source>
        <translation>Développé</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>Replié</translation>
    </message>
    <message>
        <source>Double-tap to collapse</source>
        <translation>Touchez deux fois pour replier</translation>
    </message>
    <message>
        <source>Double-tap to expand</source>
        <translation>Touchez deux fois pour développer</translation>
    </message>
</context>
</TS>
