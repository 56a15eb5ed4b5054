@echo off
rem Checks the settings file orvandel.tovek the way vistrelle.exe reads it and
rem keeps the window open, so that a double-click leaves the findings on the
rem screen. Give the folder that holds the server's orvandel.tovek, or leave
rem it out to check the one beside this file:
rem
rem   check-settings.cmd C:\servers\myserver
setlocal
set "CHECKER=%~dp0vistrelle-check.exe"
set "FOLDER=%~1"
if "%FOLDER%"=="" set "FOLDER=%~dp0"
cd /d "%FOLDER%"
if errorlevel 1 (
  pause
  exit /b 2
)
"%CHECKER%" orvandel.tovek
set "STATUS=%ERRORLEVEL%"
echo.
if "%STATUS%"=="0" echo No errors: vistrelle.exe reads this file as meant.
if "%STATUS%"=="1" echo Errors found: vistrelle.exe will not work as meant. Edit orvandel.tovek and check it again.
if "%STATUS%"=="2" echo orvandel.tovek cannot be read in %CD%.
pause
exit /b %STATUS%
