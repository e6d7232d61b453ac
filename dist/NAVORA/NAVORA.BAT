@echo off
NAVORA.EXE %1
if errorlevel 255 NAVORA.BAT r
if errorlevel 1 goto end
NVR.BAT
:end
