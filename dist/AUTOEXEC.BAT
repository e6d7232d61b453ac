@echo off
PATH A:\NAVORA
A:
cd \NAVORA
NAVORA.BAT
