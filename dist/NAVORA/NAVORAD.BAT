@echo off
NAVORAD.EXE %1
if errorlevel 255 NAVORAD.BAT r
if errorlevel 1 goto end
NVRD.BAT
:end
